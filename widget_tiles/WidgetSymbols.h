#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace palvo {

// The text glyph that stands for a named symbol ("play.fill", "heart", "cloud.rain.fill"),
// drawn with the fonts every desktop has. Unknown names give a middle dot.
QString widgetSymbolGlyph(const QString& name);

class WidgetSymbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    Q_INVOKABLE QString glyph(const QString& name) const { return widgetSymbolGlyph(name); }
};

} // namespace palvo
