#pragma once

#include "dock_model/Tile.h"
#include "dock_model/model/ContextAction.h"
#include "folders/FolderAccessService.h"
#include "foundation/Cancellable.h"
#include "tiles/DelayTask.h"

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace palvo {

// One level of the popover's navigation.
struct FolderPopoverEntry {
    QUrl url;
    QString displayName;
    FolderContentsSnapshot snapshot;
    bool operator==(const FolderPopoverEntry&) const = default;
};

// One cell: an item of the shown folder, or the "Open in <file manager>" action (always last).
struct FolderPopoverItem {
    QString id;
    QUrl url; // empty for the action
    bool isAction() const { return url.isEmpty(); }
    bool operator==(const FolderPopoverItem&) const = default;
};

// The content of a folder tile's popover: the shown folder's items as a grid of large
// icons under a header with its name, browsing into subfolders and back, the selection
// that Space previews, spring-loading into a subfolder while a drag rests on it, drops
// into the shown folder or a subfolder, the cells' menus and "Open in <file manager>". It lists
// through the folder access service and watches the one folder it shows. It asks to be
// closed (`closeRequested`) after a file opened, a Finder command ran, an item's drag
// began or a drop was handled. Main thread only.
class FolderPopoverViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Folder popover presenters create their content.")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    // "grid", "empty" or "unreadable".
    Q_PROPERTY(QString contentState READ contentState NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QUrl folderIconSource READ folderIconSource NOTIFY changed)
    // Each a map of "id", "title", "source" (picture), "isAction", "isFolder".
    Q_PROPERTY(QVariantList items READ itemsValue NOTIFY changed)
    Q_PROPERTY(int columnCount READ columnCount NOTIFY changed)
    Q_PROPERTY(QSizeF preferredSize READ preferredSize NOTIFY changed)
    Q_PROPERTY(QString selectedItemID READ selectedItemID NOTIFY changed)
    Q_PROPERTY(QString springLoadingItemID READ springLoadingItemID NOTIFY changed)
    Q_PROPERTY(qreal gridItemWidth MEMBER gridItemWidth CONSTANT)
    Q_PROPERTY(qreal gridItemHeight MEMBER gridItemHeight CONSTANT)
    Q_PROPERTY(qreal gridItemSpacing MEMBER gridItemSpacing CONSTANT)
    Q_PROPERTY(qreal contentPadding MEMBER contentPadding CONSTANT)
    Q_PROPERTY(qreal headerHeight MEMBER headerHeight CONSTANT)

public:
    static constexpr double subfolderSpringLoadDwell = 0.7;
    static constexpr int maxGridColumnCount = 8;
    static constexpr double gridItemWidth = 144;
    static constexpr double gridItemHeight = 158;
    static constexpr double gridItemSpacing = 4;
    static constexpr double contentPadding = 20;
    static constexpr double minGridWidth = 320;
    static constexpr double minGridHeight = 240;
    static constexpr double maxGridHeight = 840;
    static constexpr double headerHeight = 38;
    static inline const QString openInFinderID = QStringLiteral("open-in-Finder");

    explicit FolderPopoverViewModel(QObject* parent = nullptr);
    ~FolderPopoverViewModel() override;

    // Starts over at the tile's folder with its latest listing.
    void start(const FolderTile& tile, const FolderContentsSnapshot& initialSnapshot);
    // The popover came on screen (watch, select, reload) or left it (stop watching).
    void appear();
    void disappear();
    void reload();

    const FolderTile& tile() const { return tile_; }
    const FolderPopoverEntry& currentEntry() const { return current_; }
    const QList<FolderPopoverEntry>& backHistory() const { return history_; }
    QString title() const { return current_.displayName; }
    bool canGoBack() const { return !history_.isEmpty(); }
    QString contentState() const;
    QString message() const;
    QUrl folderIconSource() const;
    const QList<FolderPopoverItem>& items() const { return items_; }
    QVariantList itemsValue() const { return itemsValue_; }
    int columnCount() const;
    int rowCount() const;
    QSizeF preferredSize() const;
    QString selectedItemID() const { return selectedItemID_.value_or(QString()); }
    std::optional<QUrl> selectedURL() const;
    QString springLoadingItemID() const { return springLoadingItemID_.value_or(QString()); }
    QString watcherOwnerID() const;
    std::optional<QUrl> watchedURL() const { return watchedURL_; }

    // A folder the popover enters rather than opens: a directory that is not a bundle.
    static bool isBrowsableFolder(const QUrl& url);
    // The preferred size for `itemCount` cells (the action included) of a readable folder.
    static QSizeF gridSize(int itemCount);

    Q_INVOKABLE void hoverChanged(bool inside, const QString& id);
    // A click on a cell: selects it and opens it (or runs the action).
    Q_INVOKABLE void activate(const QString& id);
    Q_INVOKABLE void goBack();
    void open(const QUrl& url);
    // Space without any modifier previews the selection: true when it did (the key is
    // then consumed). `nativeModifiers` carries the windowing system's modifier state,
    // where Caps Lock shows.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeModifiers, const QString& text);
    Q_INVOKABLE void beginSpringLoad(const QString& id);
    Q_INVOKABLE void cancelSpringLoad(const QString& id);
    // Files dropped on a folder cell (`id`) or, with an empty id, on the popover.
    Q_INVOKABLE void drop(const QList<QUrl>& urls, const QString& id = {});
    // A cell's drag began: the popover closes while the drag goes on.
    Q_INVOKABLE void itemDragStarted(const QString& id);
    Q_INVOKABLE QList<QUrl> dragURLs(const QString& id) const;
    // The cell's menu at a point in Qt's global coordinates.
    Q_INVOKABLE void showContextMenu(const QString& id, QPointF globalPosition);
    QList<ContextAction> contextActions(const QUrl& url);

signals:
    void changed();
    void closeRequested();

private:
    void ensureSelection();
    void updateWatchedFolder();
    void stopWatching();
    void performFinderCommand(bool reveal, const QUrl& url);
    std::optional<QUrl> urlForID(const QString& id) const;
    void observe();
    // The cells of the shown folder, sorted once per listing.
    void updateItems();

    FolderTile tile_;
    QList<FolderPopoverItem> items_;
    QVariantList itemsValue_;
    FolderPopoverEntry current_;
    QList<FolderPopoverEntry> history_;
    std::optional<QString> selectedItemID_;
    std::optional<QUrl> watchedURL_;
    std::optional<QString> springLoadingItemID_;
    DelayTask springLoad_;
    bool isOnScreen_ = false;
    quint64 serial_ = 0;
    Cancellable observation_;
};

} // namespace palvo
