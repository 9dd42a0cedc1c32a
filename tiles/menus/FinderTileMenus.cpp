/*
 * Turns files and folders into menu entries, and puts the home folder and the recent files at the
 * top of the Finder tile's menu. Folder listing and entry building call each other: a listing
 * makes one entry per item, and a directory's entry holds a closure that lists that directory in
 * turn. The closure goes to a lazy submenu, which keeps one listing from walking the whole tree
 * below it. The entries capture their URLs by value, so they outlive the call that built them.
 */
#include "tiles/menus/TileContextMenus.h"

#include "actions/AppleScriptService.h"
#include "foundation/Localization.h"
#include "foundation/Log.h"
#include "platform/DesktopNames.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "start_menu/RecentFilesService.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace palvo::TileMenus {

namespace {

const QString finderIdentifier = QStringLiteral("com.apple.finder");

// The "path:" prefix tells an image taken from a file apart from a named one, which uses "symbol:"
// below.
QString pathImage(const QUrl& url) { return QStringLiteral("path:") + url.toLocalFile(); }

QString finderDisplayName(const QUrl& url)
{
    // The file name is empty for "/" and for a path that ends in a slash; the whole path then
    // serves as the title, so the root shows as "/".
    const QString name = QFileInfo(url.toLocalFile()).fileName();
    return name.isEmpty() ? url.toLocalFile() : name;
}

// What a file's submenu offers here: open it, show it in its folder.
QList<ContextAction> fileEntries(const QUrl& url)
{
    // The workspace is looked up when an entry is chosen, not when the menu is built; without one,
    // choosing does nothing.
    return {
        ContextAction::makeAction(localized("Open"),
            [url] {
                if (auto workspace = Platform::find<Workspace>())
                    workspace->openURL(url);
            }),
        ContextAction::makeAction(desktopText("Reveal in {fileManager}"),
            [url] {
                if (auto workspace = Platform::find<Workspace>())
                    workspace->activateFileViewerSelecting({ url });
            }),
    };
}

ContextAction fileContextAction(const QUrl& url)
{
    // Any directory takes this branch, bundles and links to directories included. A path that no
    // longer exists is not a directory and gets the file entries.
    if (QFileInfo(url.toLocalFile()).isDir())
        return ContextAction::makeLazySubmenu(finderDisplayName(url), [url] { return folderContentsEntries(url); }, pathImage(url));
    return ContextAction::makeLazySubmenu(finderDisplayName(url), [url] { return fileEntries(url); }, pathImage(url));
}

} // namespace

QList<ContextAction> folderContentsEntries(const QUrl& folder)
{
    const QDir dir(folder.toLocalFile());
    // The notice carries an empty action, so the submenu has something to show and choosing it has
    // no effect.
    if (!dir.exists() || !dir.isReadable())
        return { ContextAction::makeAction(localized("Can't read folder"), [] {}) };
    // Hidden files stay out because the filter does not ask for them.
    QFileInfoList infos = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCollator collator;
    // Numeric mode compares runs of digits as numbers: "file2" comes before "file10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(infos.begin(), infos.end(), [&](const QFileInfo& a, const QFileInfo& b) { return collator.compare(a.fileName(), b.fileName()) < 0; });
    QList<ContextAction> entries;
    for (const QFileInfo& info : infos)
        entries << fileContextAction(QUrl::fromLocalFile(info.absoluteFilePath()));
    // An empty folder gets no divider, just the entry that opens it.
    if (!entries.isEmpty())
        entries << ContextAction::makeDivider();
    entries << ContextAction::makeAction(desktopText("Open in {fileManager}"), [folder] { AppleScriptService::runFinderCommand(FinderCommand::openFolder(folder)); },
        QStringLiteral("symbol:folder"));
    return entries;
}

QList<ContextAction> recentFileEntries()
{
    const QList<QUrl> urls = RecentFilesService::shared().recentURLs().get();
    static const Logger log(QStringLiteral("RecentFiles"));
    log.info(QStringLiteral("menu requested urls.count=%1").arg(urls.size()));
    QList<ContextAction> entries;
    for (const QUrl& url : urls.mid(0, finderRecentFilesShownDirectly))
        entries << fileContextAction(url);
    if (urls.size() > finderRecentFilesShownDirectly) {
        // The rest is copied into the closure, so "More" continues the same snapshot: with three
        // files over the limit it holds exactly those three, even if the recent list changes
        // meanwhile.
        const QList<QUrl> more = urls.mid(finderRecentFilesShownDirectly);
        entries << ContextAction::makeLazySubmenu(localized("More"),
            [more] {
                QList<ContextAction> children;
                for (const QUrl& url : more)
                    children << fileContextAction(url);
                return children;
            },
            QStringLiteral("symbol:ellipsis"));
    }
    return entries;
}

QList<ContextAction> finderHomeAndRecentEntries(QList<ContextAction> menu, const AppTile& app)
{
    if (app.bundleIdentifier != finderIdentifier)
        return menu;
    const QUrl home = QUrl::fromLocalFile(QDir::homePath());
    QList<ContextAction> block { ContextAction::makeLazySubmenu(finderDisplayName(home), [home] { return folderContentsEntries(home); }, pathImage(home)) };
    const QList<ContextAction> recent = recentFileEntries();
    if (!recent.isEmpty()) {
        block << ContextAction::makeDivider();
        block << recent;
    }
    // The divider is left out when the menu is empty or already starts with one, which avoids a
    // trailing or doubled divider.
    if (!menu.isEmpty() && menu.first().kind != ContextAction::Kind::divider)
        block << ContextAction::makeDivider();
    return block + menu;
}

} // namespace palvo::TileMenus
