#pragma once

#include "dock_model/Tile.h"
#include "launchpad/LaunchpadOverlayService.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace palvo {

class UserFolders;

// A shortcut of the start menu's Home section: the text under its icon (which the
// search matches) and the folder it opens. Identified by its URL.
struct HomeFolderShortcut {
    QString name;
    QUrl url;
    bool operator==(const HomeFolderShortcut&) const = default;
};

// What the start menu lists, computed afresh from its sources and the search query.
namespace StartMenuCatalog {

inline constexpr int visibleRecentFileLimit = 8;
inline constexpr int visibleRecentAppLimit = 8;

// The eight shortcuts: Home, Documents, Downloads, Desktop, Pictures, Movies, Music
// (folders of `home`, whether or not they exist) and Applications, the system-wide
// application folder `applicationsFolder`.
QList<HomeFolderShortcut> homeFolderShortcuts(const QString& home, const QString& applicationsFolder);
// The same eight names, each leading to the desktop's own folder for it.
QList<HomeFolderShortcut> homeFolderShortcuts(const UserFolders& folders);
// The process's shortcuts, built once: the desktop's own folders where the platform
// names them (a real desktop), else the folders of the user's home and the desktop's
// system-wide application folder.
const QList<HomeFolderShortcut>& homeFolderShortcuts();

// A query matches when it is empty or `text` contains it, ignoring letter case but not
// diacritics. The query is not trimmed: a single space is a search.
bool matches(const QString& text, const QString& query);

// The launchpad's applications one by one: a folder gives its applications in order.
QList<AppTile> flattenedAppTiles(const QList<LaunchpadEntry>& entries);
// The applications by name in the user's collation, ignoring case; equal names keep
// their order.
QList<AppTile> sortedByName(QList<AppTile> tiles);
// The tiles whose name matches the query, in their order.
QList<AppTile> matching(const QList<AppTile>& tiles, const QString& query);
// Every application, by name (stable), filtered by the query.
inline QList<AppTile> allApps(const QList<AppTile>& flattened, const QString& query) { return matching(sortedByName(flattened), query); }
// The recent files whose file name matches, at most eight.
QList<QUrl> visibleRecentFiles(const QList<QUrl>& recentURLs, const QString& query);
QList<HomeFolderShortcut> filteredHomeShortcuts(const QList<HomeFolderShortcut>& shortcuts, const QString& query);
// The folders whose applications "Recent Apps" shows, built once: the system-wide and
// the user's application folders ("/Applications", "~/Applications"), and on a desktop of
// XDG data folders the "applications" folders of the user's and the system's data folders.
const QStringList& recentAppFolders();
// Whether the path is one of the folders or lies inside one (a folder "/Applications"
// holds "/Applications/Utilities/…", not "/ApplicationsOld/…").
bool liesInFolders(const QString& path, const QStringList& folders);

// Where an installed application lies; none for an identifier of no installed one.
using ApplicationLocator = std::function<std::optional<QUrl>(const QString& bundleIdentifier)>;
// The workspace's answer.
ApplicationLocator workspaceApplicationLocator();

// The first eight recent identifiers, each kept when its application is installed in one
// of `folders` (a dropped one is not replaced), named as the file manager names it.
QList<AppTile> recentAppTiles(const QStringList& recentIdentifiers, const ApplicationLocator& locate, const QStringList& folders);
// Empty query: the recent applications. Otherwise every launchpad application whose name
// matches, in order, wherever it lies.
QList<AppTile> visibleApps(const QStringList& recentIdentifiers, const QList<AppTile>& flattened, const QString& query,
    const ApplicationLocator& locate, const QStringList& folders = recentAppFolders());
QString appsSectionTitle(const QString& query);

// The two lines of a recent-file row: the name without its last extension, and the
// path of the folder that holds it.
QString recentFileTitle(const QUrl& url);
QString recentFileFolder(const QUrl& url);

} // namespace StartMenuCatalog

} // namespace palvo
