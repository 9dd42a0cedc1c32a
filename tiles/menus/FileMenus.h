#pragma once

#include "dock_model/model/ContextAction.h"
#include "settings_store/model/StoredEnumerations.h"

#include <QList>
#include <QPoint>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QImage;
class QLabel;
class QMimeData;

namespace palvo {

// Menus of files and folders: a file's actions (open, open with, reveal, copy, share,
// move to the Trash), the entries that open into them, and the folder list menu that
// lists a folder level by level. Builders keep no state and read the file system when
// called; a level's subfolders are read only when their submenu opens. Main thread only.
namespace FileMenus {

// Items listed on one folder level before the rest go into "Show More (n)", from the
// height of the screen's visible frame (none: no screen) and the dock window's size (a
// horizontal dock's thickness is taken off; a vertical or unknown one takes nothing).
int inlineItemLimit(std::optional<double> visibleFrameHeight, std::optional<QSizeF> dockWindowSize);

// The folder's visible items (no hidden files) in the sort order; none when the folder
// cannot be read, with `readable` told so.
QList<QUrl> folderContents(const QUrl& folder, FolderTileSortMode sort, bool* readable = nullptr);

// A browsable folder: a directory that is not an application or another bundle.
bool isBrowsableFolder(const QUrl& url);

// One level of the folder list menu: at most `limit` items (files open when chosen,
// folders open into their own level), "Show More (n)" with the rest, then a divider and
// "Open in <file manager>". An unreadable or empty folder shows a disabled notice instead.
QList<ContextAction> folderListLevel(const QUrl& folder, FolderTileSortMode sort, int limit);

// A file or folder as an entry that opens into a submenu: a browsable folder into its
// contents, anything else (applications and bundles too) into its actions.
ContextAction fileContextAction(const QUrl& url);
// The files as entries that always open into their actions, folders too.
QList<ContextAction> fileContextActions(const QList<QUrl>& urls);
// A file's actions: its preview, "Open", "Open With", "Reveal in <file manager>", "Copy",
// "Share" and "Move to Trash".
QList<ContextAction> fileActionsMenu(const QUrl& url);
QList<ContextAction> openWithActions(const QUrl& url);
QList<ContextAction> shareActions(const QUrl& url);

// The applications of the desktop that declare the file's type, as desktop entries,
// by name.
QList<QUrl> applicationsForFile(const QUrl& url);

// The actions themselves; failures are logged and shown in an alert.
void openFile(const QUrl& url);
void openFileWith(const QUrl& url, const QUrl& applicationURL);
void copyFile(const QUrl& url);
void moveFileToTrash(const QUrl& url);
void openFolderInFinder(const QUrl& url);

} // namespace FileMenus

// The preview at the top of a file's actions: the file's picture, which can be dragged
// out of the menu into any application that takes files. The drag starts after the
// pointer travelled 4 points with the button down, and closes the menu.
class FilePreviewMenuItem final : public QWidget {
    Q_OBJECT

public:
    static constexpr int dragThresholdSquared = 16;

    explicit FilePreviewMenuItem(const QUrl& url, QWidget* parent = nullptr);

    const QUrl& url() const { return url_; }
    // Whether travelling from the press to the point starts a drag.
    static bool exceedsDragThreshold(QPoint press, QPoint current);
    // The data a drag carries: the file's URL.
    static QMimeData* dragData(const QUrl& url);

    // Runs a drag of the data with the preview's picture (tests record instead of dragging).
    std::function<void(QMimeData*, const QPixmap&)> startDrag;
    // Runs a drag of the data with the picture; from the main queue, with the application
    // as its source: the menu and this item go away while the drag is under way.
    static void runDrag(QMimeData* data, const QPixmap& picture);

    // The file's thumbnail replaced the first picture (made off the main thread after
    // the item was built, so the menu opens without waiting for it).
    bool hasThumbnail() const { return hasThumbnail_; }

signals:
    void thumbnailReady();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void loadThumbnail();

    QUrl url_;
    QLabel* image_ = nullptr;
    bool hasThumbnail_ = false;
    std::optional<QPoint> pressPosition_;
};

} // namespace palvo
