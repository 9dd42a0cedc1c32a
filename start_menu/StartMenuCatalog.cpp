/*
 * Works out the start menu's contents: home shortcuts, recent files and applications, filtered by
 * the search text. Most functions are plain transformations that take their lists as arguments and
 * return new ones, with matches as the shared test for names. Platform lookups sit in the
 * argument-less homeFolderShortcuts and in the locator that recentAppTiles calls for each
 * identifier. Two folder lists are built on first use and then kept for the life of the process,
 * so the platform services must be in place before the shortcuts are first asked for.
 */
#include "start_menu/StartMenuCatalog.h"

#include "platform/ApplicationFolders.h"
#include "platform/FileDisplayName.h"
#include "platform/Platform.h"
#include "platform/UserFolders.h"
#include "platform/Workspace.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace palvo::StartMenuCatalog {

namespace {

using Folder = UserFolders::Folder;

// The shortcuts' names in their order, and the folder each stands for.
constexpr std::pair<const char*, Folder> kShortcutFolders[] = {
    { "Home", Folder::home },
    { "Documents", Folder::documents },
    { "Downloads", Folder::downloads },
    { "Desktop", Folder::desktop },
    { "Pictures", Folder::pictures },
    { "Movies", Folder::movies },
    { "Music", Folder::music },
    { "Applications", Folder::applications },
};

// Fixes names and order in one place; the callback supplies only the path for each folder and may
// use the name to build it.
QList<HomeFolderShortcut> shortcutsTo(const std::function<QString(Folder, const QString& name)>& path)
{
    QList<HomeFolderShortcut> shortcuts;
    for (const auto& [name, folder] : kShortcutFolders) {
        const QString title = QString::fromLatin1(name);
        shortcuts.append({ title, QUrl::fromLocalFile(path(folder, title)) });
    }
    return shortcuts;
}

} // namespace

// With home "/home/ana", Documents becomes "/home/ana/Documents". Home itself is the directory,
// not a child named "Home".
QList<HomeFolderShortcut> homeFolderShortcuts(const QString& home, const QString& applicationsFolder)
{
    const QDir dir(home);
    return shortcutsTo([&](Folder folder, const QString& name) {
        if (folder == Folder::home)
            return dir.absolutePath();
        return folder == Folder::applications ? applicationsFolder : dir.filePath(name);
    });
}

QList<HomeFolderShortcut> homeFolderShortcuts(const UserFolders& folders)
{
    return shortcutsTo([&](Folder folder, const QString&) { return folders.path(folder); });
}

const QList<HomeFolderShortcut>& homeFolderShortcuts()
{
    static const QList<HomeFolderShortcut> shortcuts = [] {
        // This desktop's own folders where it names them.
        if (auto folders = Platform::find<UserFolders>())
            return homeFolderShortcuts(*folders);
        const QString home = QDir::homePath();
        // The desktop's system-wide application folder: the first one outside the home.
        QString applications = QStringLiteral("/Applications");
        if (auto folders = Platform::find<ApplicationFolders>()) {
            for (const QString& path : folders->folderPaths()) {
                // The added slash keeps a sibling such as "/home/ana2/apps" from counting as
                // inside "/home/ana". If every folder lies in the home, the "/Applications"
                // default stays.
                if (!path.startsWith(home + QLatin1Char('/'))) {
                    applications = path;
                    break;
                }
            }
        }
        return homeFolderShortcuts(home, applications);
    }();
    return shortcuts;
}

bool matches(const QString& text, const QString& query)
{
    return query.isEmpty() || text.contains(query, Qt::CaseInsensitive);
}

// Entries that are neither an application nor a folder add nothing. The reserved size is only a
// starting point, since a folder can add several tiles.
QList<AppTile> flattenedAppTiles(const QList<LaunchpadEntry>& entries)
{
    QList<AppTile> tiles;
    tiles.reserve(entries.size());
    for (const LaunchpadEntry& entry : entries) {
        if (const AppTile* app = entry.app())
            tiles.append(*app);
        else if (const AppFolderTile* folder = entry.folder())
            tiles.append(folder->apps);
    }
    return tiles;
}

// Takes the list by value, so sorting leaves the caller's order alone.
QList<AppTile> sortedByName(QList<AppTile> tiles)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(tiles.begin(), tiles.end(), [&](const AppTile& a, const AppTile& b) { return collator.compare(a.displayName, b.displayName) < 0; });
    return tiles;
}

QList<AppTile> matching(const QList<AppTile>& tiles, const QString& query)
{
    if (query.isEmpty())
        return tiles;
    QList<AppTile> kept;
    for (const AppTile& tile : tiles) {
        if (matches(tile.displayName, query))
            kept.append(tile);
    }
    return kept;
}

// Filtering comes before the limit, so a match far down the list can still show. The whole file
// name is searched, extension included: "pdf" finds "report.pdf" although its row reads "report".
QList<QUrl> visibleRecentFiles(const QList<QUrl>& recentURLs, const QString& query)
{
    QList<QUrl> urls;
    for (const QUrl& url : recentURLs) {
        if (urls.size() >= visibleRecentFileLimit)
            break;
        if (matches(url.fileName(), query))
            urls.append(url);
    }
    return urls;
}

QList<HomeFolderShortcut> filteredHomeShortcuts(const QList<HomeFolderShortcut>& shortcuts, const QString& query)
{
    QList<HomeFolderShortcut> kept;
    for (const HomeFolderShortcut& shortcut : shortcuts) {
        if (matches(shortcut.name, query))
            kept.append(shortcut);
    }
    return kept;
}

const QStringList& recentAppFolders()
{
    // Recent applications are those of the system-wide "/Applications" and the user's
    // "~/Applications", never those of the operating system's own "/System/Applications".
    // On a desktop of XDG data folders the applications are desktop entries, and the
    // mapping is: the user's data folder's "applications" ($XDG_DATA_HOME/applications)
    // stands for "~/Applications", each system data folder's "applications"
    // ($XDG_DATA_DIRS/…/applications) for "/Applications"; that desktop has no folder of
    // the system's own, so every desktop entry the workspace finds there counts.
    static const QStringList folders = [] {
        QStringList made { QStringLiteral("/Applications"), QDir::cleanPath(QDir::homePath() + QStringLiteral("/Applications")) };
        for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
            const QString clean = QDir::cleanPath(folder);
            // Paths are cleaned before comparing, so a data folder that repeats one of the first
            // two is not listed twice.
            if (!made.contains(clean))
                made.append(clean);
        }
        return made;
    }();
    return folders;
}

// Compares text only, so path and folders must already be cleaned: an uncleaned
// "/Applications/../tmp/x" would count as inside "/Applications".
bool liesInFolders(const QString& path, const QStringList& folders)
{
    return std::any_of(folders.begin(), folders.end(), [&](const QString& folder) {
        return path == folder || path.startsWith(folder + QLatin1Char('/'));
    });
}

// The workspace is looked up at each call rather than captured, so the locator may be made before
// a workspace is available.
ApplicationLocator workspaceApplicationLocator()
{
    return [](const QString& bundleIdentifier) -> std::optional<QUrl> {
        if (auto workspace = Platform::find<Workspace>())
            return workspace->urlForApplication(bundleIdentifier);
        return std::nullopt;
    };
}

QList<AppTile> recentAppTiles(const QStringList& recentIdentifiers, const ApplicationLocator& locate, const QStringList& folders)
{
    QList<AppTile> apps;
    // The cut to eight comes before the checks: of ten identifiers with the second not installed,
    // seven tiles result and the ninth is not pulled in. An empty locator is allowed and gives no
    // tiles.
    for (const QString& identifier : recentIdentifiers.mid(0, visibleRecentAppLimit)) {
        const std::optional<QUrl> url = locate ? locate(identifier) : std::nullopt;
        if (!url || !url->isLocalFile())
            continue;
        const QString path = url->toLocalFile();
        // Only the comparison uses the cleaned path; the display name is read at the path as
        // located.
        if (!liesInFolders(QDir::cleanPath(path), folders))
            continue;
        apps.append(AppTile { identifier, displayNameAtPath(path), std::nullopt });
    }
    return apps;
}

QList<AppTile> visibleApps(const QStringList& recentIdentifiers, const QList<AppTile>& flattened, const QString& query,
    const ApplicationLocator& locate, const QStringList& folders)
{
    // A search leaves the recent identifiers, the locator and the folders unused, and results keep
    // the order of `flattened`.
    if (!query.isEmpty())
        return matching(flattened, query);
    return recentAppTiles(recentIdentifiers, locate, folders);
}

QString appsSectionTitle(const QString& query)
{
    return query.isEmpty() ? QStringLiteral("Recent Apps") : QStringLiteral("Apps");
}

QString recentFileTitle(const QUrl& url)
{
    const QString name = url.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 marks a hidden file, not an extension: ".profile" stays whole,
    // "archive.tar.gz" becomes "archive.tar", and a name without a dot (-1) is unchanged.
    return dot > 0 ? name.left(dot) : name;
}

QString recentFileFolder(const QUrl& url)
{
    // Derived from the path text alone, so it also works for a file that no longer exists:
    // "/home/ana/notes.txt" gives "/home/ana".
    return QFileInfo(url.toLocalFile()).path();
}

} // namespace palvo::StartMenuCatalog
