#pragma once

#include "dock_model/Tile.h"
#include "foundation/Cancellable.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace palvo {

// Which view draws a widget: "nowPlaying", "calendar" (both calendar kinds), "reminders",
// "batteries", "search", "weather", "systemStatus", "external" (a plug-in's), or "none"
// when there is no widget.
QString widgetViewKind(const std::optional<WidgetTile>& widget);

// The widget dispatcher's model: the widget a view is given, as QML holds it (a
// `WidgetTile` in a variant), and the view that draws it.
class WidgetTileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant tile READ tile WRITE setTile NOTIFY changed)
    Q_PROPERTY(QString viewKind READ viewKind NOTIFY changed)
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString ownerBundleIdentifier READ ownerBundleIdentifier NOTIFY changed)
    Q_PROPERTY(QString identifier READ identifier NOTIFY changed)

public:
    explicit WidgetTileViewModel(QObject* parent = nullptr);

    QVariant tile() const { return tile_; }
    void setTile(const QVariant& tile);
    const std::optional<WidgetTile>& widget() const { return widget_; }
    QString viewKind() const { return widgetViewKind(widget_); }
    QString kind() const { return widget_ ? widget_->kind.id() : QString(); }
    QString title() const { return widget_ ? widget_->title : QString(); }
    QString ownerBundleIdentifier() const { return widget_ ? widget_->ownerBundleIdentifier : QString(); }
    QString identifier() const { return widget_ ? widget_->identifier : QString(); }

signals:
    void changed();

private:
    QVariant tile_;
    std::optional<WidgetTile> widget_;
};

// The face of a dock tile that carries widgets: a widget tile, an application showing a
// widget, or a smart stack. Knows whether the expansion window shows this tile.
class WidgetFaceViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tileId READ tileId WRITE setTileId NOTIFY changed)
    // The dock's `Tile` in a variant.
    Q_PROPERTY(QVariant tile READ tile WRITE setTile NOTIFY changed)
    Q_PROPERTY(bool isSmartStack READ isSmartStack NOTIFY changed)
    // The widget (a `WidgetTile` in a variant), invalid for a smart stack.
    Q_PROPERTY(QVariant widget READ widget NOTIFY changed)
    Q_PROPERTY(QVariant smartStack READ smartStack NOTIFY changed)
    Q_PROPERTY(bool isExpandedPreviewOpen READ isExpandedPreviewOpen NOTIFY changed)

public:
    explicit WidgetFaceViewModel(QObject* parent = nullptr);
    ~WidgetFaceViewModel() override;

    QString tileId() const { return tileId_; }
    void setTileId(const QString& id);
    QVariant tile() const { return tile_; }
    void setTile(const QVariant& tile);
    bool isSmartStack() const { return smartStack_.has_value(); }
    QVariant widget() const { return widget_ ? QVariant::fromValue(*widget_) : QVariant(); }
    QVariant smartStack() const { return smartStack_ ? QVariant::fromValue(*smartStack_) : QVariant(); }
    bool isExpandedPreviewOpen() const { return activeSourceTileID_ && *activeSourceTileID_ == tileId_; }

signals:
    void changed();

private:
    QString tileId_;
    QVariant tile_;
    std::optional<WidgetTile> widget_;
    std::optional<SmartStackTile> smartStack_;
    std::optional<QString> activeSourceTileID_;
    Cancellable expansions_;
};

} // namespace palvo
