#pragma once

#include "dock_model/model/TileSpan.h"

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace palvo {

// The search widget: a web search field in the dock. While its field has the focus the
// dock window may become the key window (so keystrokes reach the field); the change
// of key window itself happens on the next turn of the main queue, in the order of the
// focus changes.
class SearchWidgetTileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int renderedSpan READ renderedSpan WRITE setRenderedSpan NOTIFY changed)
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(bool isFieldFocused READ isFieldFocused WRITE setFieldFocused NOTIFY changed)
    Q_PROPERTY(bool showsField READ showsField NOTIFY changed)
    Q_PROPERTY(bool showsPlaceholder READ showsPlaceholder NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(qreal symbolSize READ symbolSize NOTIFY changed)
    Q_PROPERTY(qreal rowSpacing READ rowSpacing NOTIFY changed)
    Q_PROPERTY(qreal innerHorizontalPadding READ innerHorizontalPadding NOTIFY changed)
    Q_PROPERTY(qreal outerHorizontalPadding READ outerHorizontalPadding NOTIFY changed)

public:
    // The dock window's switch and its key-window change; the dock window installs them.
    struct KeyWindowHooks {
        std::function<void(bool)> setAllowsKeyWindow;
        std::function<void(bool)> changeKeyWindow;
    };
    static void installKeyWindowHooks(KeyWindowHooks hooks);
    static bool allowsKeyWindow();

    explicit SearchWidgetTileViewModel(QObject* parent = nullptr);

    int renderedSpan() const { return rawValue(span_); }
    void setRenderedSpan(int span);
    QSizeF size() const { return size_; }
    void setSize(QSizeF size);
    QString query() const { return query_; }
    void setQuery(const QString& query);
    bool isFieldFocused() const { return focused_; }
    void setFieldFocused(bool focused);
    bool showsField() const { return span_ != TileSpan::one; }
    bool showsPlaceholder() const { return query_.isEmpty(); }
    QString placeholder() const { return QStringLiteral("Search Google"); }
    qreal symbolSize() const;
    qreal rowSpacing() const;
    qreal innerHorizontalPadding() const;
    qreal outerHorizontalPadding() const { return span_ == TileSpan::one ? 0 : 12; }

    // Return in the field.
    Q_INVOKABLE void submit();

signals:
    void changed();

private:
    double side() const;

    TileSpan span_ = TileSpan::one;
    QSizeF size_;
    QString query_;
    bool focused_ = false;
};

} // namespace palvo
