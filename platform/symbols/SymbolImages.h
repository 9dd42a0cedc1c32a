#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace palvo {

// The named symbols the views draw ("play.fill", "gearshape", "cloud.rain.fill"): the
// icon theme's symbolic icon of the same meaning where the theme has one, else the
// picture Palvo ships, always in one colour. Every name has a shipped picture; a name
// Palvo does not know draws as "circle". Main thread only (the theme is Qt's).
class SymbolImages {
public:
    // The names Palvo ships a picture for.
    static QStringList names();
    static bool isKnown(const QString& name);
    // The symbol at `size` × `size` pixels in `color`.
    static QImage image(const QString& name, int size, const QColor& color);
    // Palvo's own picture of the symbol, whatever the theme has.
    static QImage shippedImage(const QString& name, int size, const QColor& color);
    // The freedesktop icon name of the theme's counterpart, where one has the meaning.
    static std::optional<QString> themeIconName(const QString& name);
};

} // namespace palvo
