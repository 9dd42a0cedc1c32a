#pragma once

#include "dock_model/Tile.h"
#include "dock_model/model/ContextAction.h"
#include "folders/AppFolderPopoverLayout.h"
#include "foundation/Cancellable.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace palvo {

// The content of an application folder's popover: its title with in-place renaming, the
// Reorder / Done toggle, and the grid of the folder's applications, which open on a
// click, reorder by dragging in reorder mode, leave the folder by dragging out, take
// dropped files and offer a menu. It stores nothing itself: renames, moves and removals
// go to the tile store, which hands the changed folder back. Main thread only.
class AppFolderPopoverViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The popover presenter creates its view model.")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool isEditingTitle READ isEditingTitle NOTIFY changed)
    Q_PROPERTY(QString editingTitle READ editingTitle WRITE setEditingTitle NOTIFY changed)
    Q_PROPERTY(bool isTitleHovered READ isTitleHovered WRITE setTitleHovered NOTIFY changed)
    Q_PROPERTY(qreal titleHighlightOpacity READ titleHighlightOpacity NOTIFY changed)
    Q_PROPERTY(bool isReorderMode READ isReorderMode NOTIFY changed)
    Q_PROPERTY(QString reorderButtonTitle READ reorderButtonTitle NOTIFY changed)
    Q_PROPERTY(QString reorderButtonTooltip READ reorderButtonTooltip NOTIFY changed)
    Q_PROPERTY(QString renameTooltip READ renameTooltip CONSTANT)
    Q_PROPERTY(QString titlePlaceholder READ titlePlaceholder CONSTANT)
    Q_PROPERTY(QSizeF contentSize READ contentSize NOTIFY changed)
    Q_PROPERTY(qreal gridHeight READ gridHeight NOTIFY changed)
    Q_PROPERTY(qreal headerHeight READ headerHeight CONSTANT)
    // One entry per application in folder order: bundleIdentifier, displayName, iconSource,
    // frame (its place in the shown order, in the grid's coordinates), inset and opacity.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)
    Q_PROPERTY(int cellCount READ cellCount NOTIFY changed)
    Q_PROPERTY(bool showsFloatingIcon READ showsFloatingIcon NOTIFY changed)
    Q_PROPERTY(QUrl floatingIconSource READ floatingIconSource NOTIFY changed)
    Q_PROPERTY(QRectF floatingIconRect READ floatingIconRect NOTIFY changed)
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY changed)
    Q_PROPERTY(qreal reorderDragThreshold READ reorderDragThreshold CONSTANT)

public:
    explicit AppFolderPopoverViewModel(QObject* parent = nullptr);
    ~AppFolderPopoverViewModel() override;

    // The folder shown and its tile; the view model then follows the tile store's changes
    // of that folder. A folder that leaves the store closes the popover.
    void setFolder(const QString& tileID, const AppFolderTile& tile);
    const AppFolderTile& tile() const { return tile_; }
    const QString& tileID() const { return tileID_; }

    bool isPresented() const { return isPresented_; }
    // Turning it off (any close) leaves reorder mode and drops an unfinished reorder drag.
    void setPresented(bool presented);

    QString title() const { return tile_.displayName; }
    bool isEditingTitle() const { return isEditingTitle_; }
    QString editingTitle() const { return editingTitle_; }
    void setEditingTitle(const QString& text);
    bool isTitleHovered() const { return isTitleHovered_; }
    void setTitleHovered(bool hovered);
    qreal titleHighlightOpacity() const { return isTitleHovered_ ? 0.08 : 0; }
    bool isReorderMode() const { return isReorderMode_; }
    QString reorderButtonTitle() const;
    QString reorderButtonTooltip() const;
    QString renameTooltip() const;
    QString titlePlaceholder() const;
    QSizeF contentSize() const;
    qreal gridHeight() const;
    qreal headerHeight() const { return AppFolderPopoverLayout::headerHeight; }
    qreal reorderDragThreshold() const { return AppFolderPopoverLayout::reorderDragThreshold; }
    QVariantList cells() const;
    int cellCount() const { return static_cast<int>(tile_.apps.size()); }
    // Where the application at `index` of the folder stands in the shown order.
    qint64 shownPosition(qint64 index) const;
    bool showsFloatingIcon() const;
    QUrl floatingIconSource() const;
    QRectF floatingIconRect() const;

    const std::optional<AppFolderReorderDragState>& dragState() const { return dragState_; }
    QList<AppTile> displayedApps() const { return AppFolderPopoverLayout::displayedApps(tile_.apps, dragState_); }
    const QHash<QString, Rect>& cellFrames() const { return cellFrames_; }
    qint64 reorderTargetIndex(const QString& bundleIdentifier, Point point) const;

    // The title: label ↔ field.
    Q_INVOKABLE void beginRename();
    Q_INVOKABLE void commitRename();
    Q_INVOKABLE void cancelRename();
    // The title field gained or lost the keyboard focus; losing it while editing commits.
    Q_INVOKABLE void titleFocusChanged(bool focused);

    Q_INVOKABLE void toggleReorderMode();
    // The cells by their index in `cells` (folder order).
    Q_INVOKABLE void openApp(int cell);
    Q_INVOKABLE void updateReorderDrag(int cell, qreal x, qreal y);
    Q_INVOKABLE void endReorderDrag(int cell);
    // A drag of the cell out of the folder begins: records it for the dock and gives the
    // application's URL for the dragged item (empty when the application is unknown).
    Q_INVOKABLE QString beginDragOut(int cell);
    // Whether the cell takes a drop now (never in reorder mode).
    Q_INVOKABLE bool acceptsDrop(const QList<QUrl>& urls) const;
    Q_INVOKABLE void dropFiles(int cell, const QList<QUrl>& urls);
    // A right click, or a Control-click, on the cell at the global (Qt) position.
    Q_INVOKABLE void showItemMenu(int cell, QPointF globalPosition, int modifiers);
    // Escape while the title is not being edited.
    Q_INVOKABLE void close();

    void updateReorderDrag(const AppTile& app, Point location);
    void endReorderDrag(const AppTile& app);
    void openApp(const AppTile& app);
    QList<ContextAction> itemMenuActions(const AppTile& app, quint64 modifierFlags) const;
    std::optional<QUrl> dragOutItemProvider(const AppTile& app);
    void handleDroppedFiles(const QList<QUrl>& items, const AppTile& app);

signals:
    void changed();
    // The size the content wants, reported when it is shown and when its count changes.
    void preferredSizeChanged(QSizeF size);
    // Asks the view to move the keyboard focus into the title field.
    void focusTitleFieldRequested();
    // The popover asked to close itself.
    void closeRequested();

private:
    std::optional<AppTile> cellApp(int cell) const;
    QUrl iconSource(const QString& bundleIdentifier) const;
    double iconInset(const QString& bundleIdentifier, double size) const;
    void folderChanged(const AppFolderTile& tile);
    void refreshCellFrames();
    void requestClose();

    QString tileID_;
    AppFolderTile tile_;
    bool isPresented_ = false;
    bool isEditingTitle_ = false;
    QString editingTitle_;
    bool isTitleHovered_ = false;
    bool isReorderMode_ = false;
    std::optional<AppFolderReorderDragState> dragState_;
    QHash<QString, Rect> cellFrames_;
    Cancellable storeSubscription_;
    Cancellable focusRequest_;
};

} // namespace palvo
