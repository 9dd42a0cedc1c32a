/*
 * Makes the menu entries for files and folders, carries out what they do and supplies the
 * draggable preview that heads a file's menu. A folder entry holds a closure that calls
 * `folderListLevel` when its submenu opens, so a tree is read one opened level at a time. The
 * closures copy the URL, sort mode and limit, because they run long after the function that made
 * them has returned. Failures to open or trash a file come together in `reportFailure`, which logs
 * them and shows an alert. The preview shows a picture at once, replaces it when a thumbnail
 * arrives, and leaves its drag to the main queue because its menu closes meanwhile.
 */
#include "tiles/menus/FileMenus.h"

#include "actions/AppleScriptService.h"
#include "dock_model/IconCacheService.h"
#include "folders/FolderAccessService.h"
#include "foundation/Localization.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "platform/Alerts.h"
#include "platform/DesktopNames.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "platform/Workspace.h"
#include "tiles/FileThumbnails.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace palvo {

namespace {

const Logger& fileMenuLog()
{
    static const Logger logger(QStringLiteral("FileMenu"));
    return logger;
}

void reportFailure(const QString& message, const QString& detail)
{
    fileMenuLog().error(message + QStringLiteral(": ") + detail);
    presentAlert(Alert { message, detail, { localized("OK") }, AlertStyle::warning });
}

QString fileDisplayName(const QUrl& url)
{
    // A URL that isn't local has an empty local path, so its name is taken from the URL itself.
    const QString name = QFileInfo(url.toLocalFile()).fileName();
    return name.isEmpty() ? url.fileName() : name;
}

// Picks out directories that are handled as one item: they get an entry that opens them, not a
// submenu that lists them. The suffix is compared without regard to case, so a directory
// "Tool.APP" counts, while a regular file "tool.pkg" doesn't.
bool isBundle(const QFileInfo& info)
{
    static const QStringList bundleSuffixes { "app", "bundle", "framework", "plugin", "kext", "pkg" };
    return info.isDir() && bundleSuffixes.contains(info.suffix(), Qt::CaseInsensitive);
}

ContextAction notice(const QString& title)
{
    // An action without a handler: the menu shows it disabled.
    ContextAction entry;
    entry.title = title;
    entry.handler = {};
    return entry;
}

// Declared ahead because `appendItems` calls it.
ContextAction folderItem(const QUrl& url, FolderTileSortMode sort, int limit);

// Covers `from` up to but not including `to`; `to` may not exceed the size of the list.
void appendItems(QList<ContextAction>& list, const QList<QUrl>& items, qsizetype from, qsizetype to, FolderTileSortMode sort, int limit)
{
    for (qsizetype i = from; i < to; ++i)
        list << folderItem(items.at(i), sort, limit);
}

ContextAction folderItem(const QUrl& url, FolderTileSortMode sort, int limit)
{
    const QFileInfo info(url.toLocalFile());
    const QString image = IconCacheService::pathKey(url);
    // `isDir` follows symbolic links, so a link to a folder can be browsed too. The lazy submenu
    // is what keeps a link that points back to its own parent from recursing without end.
    if (info.isDir() && !isBundle(info))
        return ContextAction::makeLazySubmenu(info.fileName(), [url, sort, limit] { return FileMenus::folderListLevel(url, sort, limit); }, image);
    return ContextAction::makeAction(info.fileName(), [url] { FileMenus::openFile(url); }, image);
}

// The folder's visible items in the sort order, as the folder access service lists and
// sorts them (a listing younger than its cache time is shared with the folder's other
// views). Only the items a menu shows are looked at further.
QList<QUrl> sortedEntries(const QUrl& folder, FolderTileSortMode sort, bool* readable)
{
    const FolderContentsSnapshot snapshot = FolderAccessService::shared().contents(folder);
    // Lets a caller tell an unreadable folder from an empty one; null is accepted from callers
    // that don't need to know.
    if (readable)
        *readable = !snapshot.isUnreadable();
    return FolderAccessService::sortedURLs(snapshot.items, sort);
}

} // namespace

namespace FileMenus {

// Works out how many entries fit in one level. Without arguments, 728 / 22 gives 33 rows and a
// limit of 28. With a frame 1080 high and a dock of 800 × 80, 1080 - 72 - 80 = 928 gives 42 rows
// and a limit of 37.
int inlineItemLimit(std::optional<double> visibleFrameHeight, std::optional<QSizeF> dockWindowSize)
{
    const double available = visibleFrameHeight ? *visibleFrameHeight - 72 : 728;
    // Only a dock wider than it is high takes away height; a vertical one, or an unknown size,
    // counts as 0.
    const double thickness = dockWindowSize && dockWindowSize->width() > dockWindowSize->height() ? dockWindowSize->height() : 0;
    const int rows = static_cast<int>(std::floor(std::max(available - thickness, 0.0) / 22));
    // Keeps the limit at 20 or more: a frame 400 high has 14 rows, which would leave 9.
    return std::max(rows - 5, 20);
}

QList<QUrl> folderContents(const QUrl& folder, FolderTileSortMode sort, bool* readable)
{
    return sortedEntries(folder, sort, readable);
}

bool isBrowsableFolder(const QUrl& url)
{
    const QFileInfo info(url.toLocalFile());
    return info.isDir() && !isBundle(info);
}

QList<ContextAction> folderListLevel(const QUrl& folder, FolderTileSortMode sort, int limit)
{
    // Starts as false and is set by `sortedEntries`. The three special cases below differ only in
    // the entries they put first; the divider and the "Open in" entry follow in each of them, so
    // an unreadable folder can still be handed to the file manager.
    bool readable = false;
    const QList<QUrl> items = sortedEntries(folder, sort, &readable);
    QList<ContextAction> list;
    if (!readable) {
        list << notice(QStringLiteral("Can't read folder contents"));
    } else if (items.isEmpty()) {
        list << notice(QStringLiteral("No visible items"));
    } else if (items.size() <= limit) {
        // The 2 extra places are for the divider and the "Open in" entry; the branch below needs 3
        // because of "Show More".
        list.reserve(items.size() + 2);
        appendItems(list, items, 0, items.size(), sort, limit);
    } else {
        list.reserve(limit + 3);
        appendItems(list, items, 0, limit, sort, limit);
        // The rest of a big folder becomes entries only when the user opens "Show More":
        // a level of ten thousand files then costs its sort and the first screenful.
        const QList<QUrl> rest = items.mid(limit);
        // With a limit of 28 and 30 items, this reads "Show More (2)". The closure keeps its own
        // copy of the remaining URLs, so opening it continues this listing and doesn't read the
        // folder again.
        list << ContextAction::makeLazySubmenu(QStringLiteral("Show More (%1)").arg(rest.size()), [rest, sort, limit] {
            QList<ContextAction> entries;
            entries.reserve(rest.size());
            appendItems(entries, rest, 0, rest.size(), sort, limit);
            return entries;
        });
    }
    list << ContextAction::makeDivider() << ContextAction::makeAction(withDesktopNames(QStringLiteral("Open in {fileManager}")), [folder] { openFolderInFinder(folder); });
    return list;
}

ContextAction fileContextAction(const QUrl& url)
{
    const QString image = IconCacheService::pathKey(url);
    // A folder's submenu lists its contents, with the limit of 28 that `inlineItemLimit` gives for
    // unknown sizes; anything else gets the file actions.
    if (isBrowsableFolder(url))
        return ContextAction::makeLazySubmenu(fileDisplayName(url), [url] { return folderListLevel(url, FolderTileSortMode::name, inlineItemLimit(std::nullopt, std::nullopt)); }, image);
    return ContextAction::makeLazySubmenu(fileDisplayName(url), [url] { return fileActionsMenu(url); }, image);
}

QList<ContextAction> fileContextActions(const QList<QUrl>& urls)
{
    QList<ContextAction> list;
    // Unlike `fileContextAction`, this gives folders the file actions as well, not a listing.
    for (const QUrl& url : urls)
        list << ContextAction::makeLazySubmenu(fileDisplayName(url), [url] { return fileActionsMenu(url); }, IconCacheService::pathKey(url));
    return list;
}

QList<ContextAction> fileActionsMenu(const QUrl& url)
{
    // The preview is constructed only when the menu calls the closure, with the menu as its
    // parent, which is how the preview later finds the menu to close. "Open With" is lazy because
    // filling it means reading the desktop entries of the installed applications.
    return {
        ContextAction::makeCustomView([url](QWidget* parent) -> QWidget* { return new FilePreviewMenuItem(url, parent); }),
        ContextAction::makeDivider(),
        ContextAction::makeAction(localized("Open"), [url] { openFile(url); }, symbolImage(QStringLiteral("arrow.up.forward.app"))),
        ContextAction::makeLazySubmenu(localized("Open With"), [url] { return openWithActions(url); }, symbolImage(QStringLiteral("app.badge"))),
        ContextAction::makeAction(desktopText("Reveal in {fileManager}"), [url] { AppleScriptService::runFinderCommand(FinderCommand::reveal(url)); },
            symbolImage(QStringLiteral("folder"))),
        ContextAction::makeDivider(),
        ContextAction::makeAction(localized("Copy"), [url] { copyFile(url); }, symbolImage(QStringLiteral("doc.on.doc"))),
        ContextAction::makeLazySubmenu(localized("Share"), [url] { return shareActions(url); }, symbolImage(QStringLiteral("square.and.arrow.up"))),
        ContextAction::makeDivider(),
        ContextAction::makeAction(localized("Move to Trash"), [url] { moveFileToTrash(url); }, symbolImage(QStringLiteral("trash")), false, true),
    };
}

QList<ContextAction> openWithActions(const QUrl& url)
{
    const QList<QUrl> applications = applicationsForFile(url);
    if (applications.isEmpty())
        return { notice(localized("No Applications Available")) };
    QList<ContextAction> list;
    for (const QUrl& application : applications) {
        // Desktop entries are written in INI form, which is why QSettings can read them.
        QSettings entry(application.toLocalFile(), QSettings::IniFormat);
        QString name = entry.value(QStringLiteral("Desktop Entry/Name")).toString();
        // Without a name the file's own name serves, less its last suffix:
        // "org.example.editor.desktop" becomes "org.example.editor".
        if (name.isEmpty())
            name = QFileInfo(application.toLocalFile()).completeBaseName();
        list << ContextAction::makeAction(name, [url, application] { openFileWith(url, application); }, IconCacheService::pathKey(application));
    }
    return list;
}

QList<ContextAction> shareActions(const QUrl&)
{
    // The desktop offers no sharing services to applications.
    return { notice(localized("No Sharing Options")) };
}

QList<QUrl> applicationsForFile(const QUrl& url)
{
    const QMimeDatabase database;
    // A plain file's type from its name and content; anything else (a named pipe, whose
    // reading would wait for a writer) from its name.
    const QFileInfo info(url.toLocalFile());
    const QMimeType type = info.isFile() || info.isDir() ? database.mimeTypeForFile(info)
                                                          : database.mimeTypeForFile(url.toLocalFile(), QMimeDatabase::MatchExtension);
    // The ancestors let general applications match: a source file whose type derives from
    // text/plain is also offered to editors that declare only text/plain.
    QStringList types { type.name() };
    types << type.allAncestors();
    QList<std::pair<QString, QUrl>> found;
    QStringList seen;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir dir(folder);
        for (const QFileInfo& info : dir.entryInfoList({ QStringLiteral("*.desktop") }, QDir::Files)) {
            // The first file of a given name wins, and the user's own folder is listed before the
            // system's. The name is noted before `NoDisplay` is checked, so a user's hidden copy
            // also hides the system's entry of that name.
            if (seen.contains(info.fileName()))
                continue;
            seen << info.fileName();
            QSettings entry(info.filePath(), QSettings::IniFormat);
            entry.beginGroup(QStringLiteral("Desktop Entry"));
            if (entry.value(QStringLiteral("NoDisplay")).toString() == QStringLiteral("true"))
                continue;
            // QSettings turns a value that contains commas into a string list and leaves the rest
            // a string. In the string form the types are separated by semicolons, and skipping
            // empty parts drops the piece after the closing one.
            const QVariant mimeValue = entry.value(QStringLiteral("MimeType"));
            const QStringList declared = mimeValue.typeId() == QMetaType::QStringList ? mimeValue.toStringList()
                                                                                   : mimeValue.toString().split(u';', Qt::SkipEmptyParts);
            // One shared type is enough. An application that declares none has an empty list and
            // is left out.
            if (std::none_of(declared.cbegin(), declared.cend(), [&types](const QString& t) { return types.contains(t.trimmed()); }))
                continue;
            found.append({ entry.value(QStringLiteral("Name")).toString(), QUrl::fromLocalFile(info.filePath()) });
        }
    }
    // Sorted by name across all the folders, in the order of the user's locale; the names are then
    // dropped.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    QList<QUrl> urls;
    for (const auto& [name, application] : found)
        urls << application;
    return urls;
}

void openFile(const QUrl& url)
{
    auto workspace = Platform::find<Workspace>();
    // The conditions are tried from left to right, so `openURL` is reached only for an existing
    // file and with a workspace at hand. Each way of failing ends in the same alert.
    if (!QFileInfo::exists(url.toLocalFile()) || !workspace || !workspace->openURL(url))
        reportFailure(localized("The item couldn't be opened."), fileDisplayName(url));
}

void openFileWith(const QUrl& url, const QUrl& applicationURL)
{
    auto workspace = Platform::find<Workspace>();
    if (!workspace) {
        reportFailure(localized("The item couldn't be opened."), fileDisplayName(url));
        return;
    }
    // Returning from here doesn't mean the file was opened; a failure is reported through the
    // callback.
    workspace->openURLs({ url }, applicationURL, OpenConfiguration {}, [url](std::optional<PlatformError> error) {
        if (error)
            reportFailure(localized("The item couldn't be opened."), fileDisplayName(url));
    });
}

void copyFile(const QUrl& url)
{
    auto* data = new QMimeData;
    data->setUrls({ url });
    // The clipboard takes ownership of the data.
    QGuiApplication::clipboard()->setMimeData(data);
}

void moveFileToTrash(const QUrl& url)
{
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    // `exists` follows links and is false for one whose target is gone; the `isSymLink` test lets
    // such a link be trashed all the same.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) {
        reportFailure(localized("The item couldn't be moved to the Trash."), fileDisplayName(url));
        return;
    }
    // The desktop's Trash keeps where the item came from, so the file manager can put it back.
    auto trash = Platform::find<Trash>();
    // An empty result means success and text is the reason for a failure. `absoluteFilePath`
    // doesn't resolve links, so the link itself is named and not its target.
    const std::optional<QString> failure = trash ? trash->trashItem(info.absoluteFilePath()) : QStringLiteral("This desktop has no Trash.");
    if (failure)
        reportFailure(localized("The item couldn't be moved to the Trash."), fileDisplayName(url) + QStringLiteral(": ") + *failure);
}

void openFolderInFinder(const QUrl& url)
{
    AppleScriptService::runFinderCommand(FinderCommand::openFolder(url));
}

} // namespace FileMenus

// ---- The draggable preview ----

FilePreviewMenuItem::FilePreviewMenuItem(const QUrl& url, QWidget* parent)
    : QWidget(parent)
    , url_(url)
{
    setFixedSize(240, 160);
    image_ = new QLabel(this);
    // Leaves margins of 12 at the sides and 8 above and below within the 240 × 160 of the widget.
    image_->setGeometry(12, 8, 216, 144);
    image_->setAlignment(Qt::AlignCenter);
    std::optional<QImage> picture;
    // An image file shows its own picture, and anything else, or an image that can't be read,
    // shows its icon. After the second test `picture` holds a value, which the dereference below
    // relies on.
    if (IconCacheService::isImageFile(url))
        picture = IconCacheService::shared().imageFromFile(url);
    if (!picture || picture->isNull())
        picture = IconCacheService::shared().iconForFile(url);
    if (!picture->isNull())
        image_->setPixmap(QPixmap::fromImage(picture->scaled(image_->size() * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Comes after the label is set up, since the thumbnail's size is taken from it.
    loadThumbnail();
    // Kept as a replaceable function; `mouseMoveEvent` calls whatever is set here and starts no
    // drag when it is empty.
    startDrag = &FilePreviewMenuItem::runDrag;
}

void FilePreviewMenuItem::runDrag(QMimeData* data, const QPixmap& picture)
{
    // Qt deletes the drag once it is over.
    auto* drag = new QDrag(QCoreApplication::instance());
    // The drag takes ownership of the data. Its parent is the application and not the preview,
    // which may be destroyed while the drag is running.
    drag->setMimeData(data);
    if (!picture.isNull())
        drag->setPixmap(picture.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Runs an event loop of its own and returns when the drag is over; copy is the action proposed
    // by default.
    drag->exec(Qt::CopyAction | Qt::LinkAction | Qt::MoveAction, Qt::CopyAction);
}

void FilePreviewMenuItem::loadThumbnail()
{
    const qreal scale = screen() ? screen()->devicePixelRatio() : 2.0;
    // The thumbnail is asked for in device pixels: 216 × 144 at a scale of 2 makes 432 × 288.
    const QSize box = (QSizeF(image_->size()) * scale).toSize();
    // Static, so all previews share one queue.
    static const SerialQueue queue(QStringLiteral("verinalt.Palvo.FileThumbnails"));
    // The job gets only a path and a size and touches nothing of the widget, which may be gone
    // before it finishes. The result is delivered through a guarded pointer for the same reason.
    queue.async([path = url_.toLocalFile(), box] { return FileThumbnails::make(path, box); },
        [guard = QPointer<FilePreviewMenuItem>(this), scale](QImage thumbnail) {
            // A null thumbnail leaves the first picture in place.
            if (!guard || thumbnail.isNull())
                return;
            QPixmap pixmap = QPixmap::fromImage(thumbnail);
            // Makes the 432 pixels draw as 216, the width of the label.
            pixmap.setDevicePixelRatio(scale);
            guard->image_->setPixmap(pixmap);
            guard->hasThumbnail_ = true;
            emit guard->thumbnailReady();
        });
}

bool FilePreviewMenuItem::exceedsDragThreshold(QPoint press, QPoint current)
{
    const QPoint d = current - press;
    // Compares squares and so needs no root: a move of 3 across and 4 down counts as 25. Reaching
    // the threshold exactly is enough.
    return d.x() * d.x() + d.y() * d.y() >= dragThresholdSquared;
}

QMimeData* FilePreviewMenuItem::dragData(const QUrl& url)
{
    auto* data = new QMimeData;
    data->setUrls({ url });
    return data;
}

void FilePreviewMenuItem::mousePressEvent(QMouseEvent* event)
{
    pressPosition_ = event->position().toPoint();
    // An accepted press stays with this item and isn't passed on to the menu around it.
    event->accept();
}

void FilePreviewMenuItem::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressPosition_ || !exceedsDragThreshold(*pressPosition_, event->position().toPoint()))
        return;
    // Forgetting the press keeps the following moves from starting a second drag; it takes a new
    // press to start another.
    pressPosition_.reset();
    // The menu closes as the drag begins; the drag outlives it. The drag's own event loop
    // starts from the main queue, not inside this item's handling of the move: the menu,
    // and this item with it, are released while the drag runs.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
            break;
        }
    // Everything the drag needs is gathered now and captured by value, because this item may no
    // longer exist when the function runs. The picture is whichever the label shows at this
    // moment, the thumbnail if it has arrived.
    if (startDrag)
        postToMain([start = startDrag, data = dragData(url_), picture = image_->pixmap()] { start(data, picture); });
}

} // namespace palvo
