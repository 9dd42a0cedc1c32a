/*
 * Checks the lists the start menu shows, using hand-made values in place of a live desktop. Tiles,
 * shortcuts and file addresses go in with a query, and the names that come out are compared in
 * order. Recent applications take a longer path: an identifier goes through a locator to a file
 * address, which decides both whether the tile appears and what it is called. The last test also
 * reads the home path and standard locations of the running process, so its expectations are built
 * at run time.
 */
#include "platform/UserFolders.h"
#include "start_menu/StartMenuCatalog.h"

#include <QDir>
#include <QHash>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::StartMenuCatalog;

namespace {

AppTile app(const QString& id, const QString& name) { return AppTile { id, name, std::nullopt }; }

// Reducing a list to its names lets one comparison check content, order and length together, and a
// failure prints readable text.
QStringList names(const QList<AppTile>& tiles)
{
    QStringList list;
    for (const AppTile& t : tiles)
        list << t.displayName;
    return list;
}

QStringList names(const QList<HomeFolderShortcut>& shortcuts)
{
    QStringList list;
    for (const HomeFolderShortcut& s : shortcuts)
        list << s.name;
    return list;
}

TEST(StartMenuCatalog, MatchingIgnoresCaseButNotDiacriticsAndASpaceIsAQuery)
{
    // A query matches as a plain substring after case is levelled, and it is not trimmed. "mail "
    // therefore misses "Mail" because of its last space, while a lone space finds "Activity
    // Monitor" but not "Mail". An accented letter counts as a different letter from its base, so
    // "e" does not find "Café".
    const struct {
        const char* text;
        const char* query;
        bool matches;
    } cases[] = {
        { "Safari", "SAF", true },
        { "Safari", "", true },
        { "Café", "e", false },
        { "Café", "é", true },
        { "Activity Monitor", " ", true },
        { "Mail", " ", false },
        { "Mail", "mail ", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(matches(QString::fromUtf8(c.text), QString::fromUtf8(c.query)), c.matches) << c.text << " / '" << c.query << "'";
}

TEST(StartMenuCatalog, HomeShortcutsAreFixedAndFilteredByName)
{
    // The second argument alone decides where Applications leads; the other shortcuts lie in or at
    // the home given first.
    const QList<HomeFolderShortcut> all = homeFolderShortcuts("/home/ada", "/usr/share/applications");
    EXPECT_EQ(names(all), (QStringList { "Home", "Documents", "Downloads", "Desktop", "Pictures", "Movies", "Music", "Applications" }));
    EXPECT_EQ(all.front().url, QUrl::fromLocalFile("/home/ada"));
    EXPECT_EQ(all.at(2).url, QUrl::fromLocalFile("/home/ada/Downloads"));
    EXPECT_EQ(all.back().url, QUrl::fromLocalFile("/usr/share/applications")) << "not the folder inside the home";
    // "do" begins Documents and Downloads but occurs nowhere in Desktop. "mo" is found in Movies
    // and not in Home, which has the letters the other way round.
    EXPECT_EQ(names(filteredHomeShortcuts(all, "do")), (QStringList { "Documents", "Downloads" }));
    EXPECT_EQ(names(filteredHomeShortcuts(all, "mo")), QStringList { "Movies" });
}

// On a real desktop each name leads to that desktop's folder for it (the movies to its
// videos folder); the names stay.
TEST(StartMenuCatalog, HomeShortcutsLeadToTheDesktopsOwnFolders)
{
    // The folder names differ from most shortcut names, so a path put together from the home and
    // the shortcut's name would fail here.
    class Folders final : public UserFolders {
    public:
        QString path(Folder folder) const override
        {
            switch (folder) {
            case Folder::home: return "/home/ada";
            case Folder::desktop: return "/home/ada/Schreibtisch";
            case Folder::documents: return "/home/ada/Dokumente";
            case Folder::downloads: return "/home/ada/Downloads";
            case Folder::music: return "/home/ada/Musik";
            case Folder::pictures: return "/home/ada/Bilder";
            case Folder::movies: return "/home/ada/Videos";
            case Folder::applications: return "/usr/share/applications";
            }
            // Reached only by a value outside the cases above; without it such a value would run
            // off the end of a function that must return something.
            return {};
        }
    };
    const QList<HomeFolderShortcut> all = homeFolderShortcuts(Folders());
    QStringList shown;
    // Joining name and path ties each folder to its shortcut, so two swapped folders would show up
    // in the comparison.
    for (const HomeFolderShortcut& shortcut : all)
        shown << shortcut.name + " " + shortcut.url.toLocalFile();
    EXPECT_EQ(shown, (QStringList { "Home /home/ada", "Documents /home/ada/Dokumente", "Downloads /home/ada/Downloads", "Desktop /home/ada/Schreibtisch",
                         "Pictures /home/ada/Bilder", "Movies /home/ada/Videos", "Music /home/ada/Musik", "Applications /usr/share/applications" }));
}

TEST(StartMenuCatalog, RecentFilesFilterByFileNameAndShowEight)
{
    QList<QUrl> urls;
    // Numbers 0, 4 and 8 become "report" and the other nine "note". An empty query thus has twelve
    // files to cut to eight, and "REPORT" finds three whatever its case.
    for (int i = 0; i < 12; ++i)
        urls << QUrl::fromLocalFile(QStringLiteral("/docs/%1.%2").arg(i % 4 == 0 ? "report" : "note").arg(i));
    EXPECT_EQ(visibleRecentFiles(urls, "").size(), 8);
    EXPECT_EQ(visibleRecentFiles(urls, "REPORT").size(), 3);
    EXPECT_EQ(visibleRecentFiles(urls, "docs").size(), 0) << "only the file name is searched";

    // Only the last suffix is removed, so "archive.tar.gz" keeps ".tar". A name whose only dot
    // comes first stays whole, as removing the suffix would leave nothing.
    EXPECT_EQ(recentFileTitle(QUrl::fromLocalFile("/a/report.final.pdf")), "report.final");
    EXPECT_EQ(recentFileTitle(QUrl::fromLocalFile("/a/archive.tar.gz")), "archive.tar");
    EXPECT_EQ(recentFileTitle(QUrl::fromLocalFile("/a/.bashrc")), ".bashrc");
    EXPECT_EQ(recentFileFolder(QUrl::fromLocalFile("/a/b/report.final.pdf")), "/a/b");
}

TEST(StartMenuCatalog, FoldersFlattenAndAllAppsSortStablyAndFollowTheQuery)
{
    // The two calculators differ in the case of both identifier and name, which makes them equal
    // for sorting yet distinguishable in the result.
    LaunchpadEntry folder(AppFolderTile { "virtual:F", "Utilities", { app("t", "Terminal"), app("c", "calculator") }, {}, {} });
    const QList<LaunchpadEntry> entries { LaunchpadEntry(app("s", "Safari")), folder, LaunchpadEntry(app("C", "Calculator")) };
    const QList<AppTile> flat = flattenedAppTiles(entries);
    // A folder is replaced by its contents at its own position, so "calculator" comes before
    // "Calculator" ahead of sorting.
    EXPECT_EQ(names(flat), (QStringList { "Safari", "Terminal", "calculator", "Calculator" }));
    // Case is ignored when sorting: an order by character code would put the lower-case
    // "calculator" last. The two equal names stay as the flat list had them, which needs a stable
    // sort.
    EXPECT_EQ(names(allApps(flat, "")), (QStringList { "calculator", "Calculator", "Safari", "Terminal" })) << "equal names keep their order";
    EXPECT_EQ(names(allApps(flat, "a")), (QStringList { "calculator", "Calculator", "Safari", "Terminal" }));
    EXPECT_EQ(names(allApps(flat, "ter")), QStringList { "Terminal" });
}

TEST(StartMenuCatalog, RecentAppsShowTheFirstEightInstalledOnesAndASearchShowsMatches)
{
    // The three collections play separate roles: what is listed, what was used recently, and what
    // can still be located on disk.
    QList<AppTile> flat;
    QStringList recent;
    QHash<QString, QUrl> installed;
    for (int i = 0; i < 10; ++i) {
        const QString id = QStringLiteral("id%1").arg(i);
        recent << id;
        flat << app(id, QStringLiteral("App %1").arg(i));
        // Leaving out id2 gives a recent application that is still listed but has no location.
        if (i != 2)
            installed.insert(id, QUrl::fromLocalFile(QStringLiteral("/Applications/Tool %1.app").arg(i)));
    }
    const ApplicationLocator locate = [&](const QString& id) { return installed.contains(id) ? std::optional(installed.value(id)) : std::nullopt; };
    // The third identifier is no longer installed: it is dropped, not replaced.
    const QList<AppTile> shown = visibleApps(recent, flat, "", locate);
    // The limit of eight applies before the missing one is dropped: id0 to id7 are taken, id2
    // falls out and seven remain, with id8 not moving up. The names come from the located files,
    // "Tool 0", and not from the listed tiles, "App 0".
    EXPECT_EQ(names(shown), (QStringList { "Tool 0", "Tool 1", "Tool 3", "Tool 4", "Tool 5", "Tool 6", "Tool 7" })) << "named by the file manager";
    EXPECT_EQ(shown.front().bundleIdentifier, "id0");
    EXPECT_EQ(appsSectionTitle(""), "Recent Apps");

    // A search leaves the recent list aside and goes through the listed tiles, so the result has
    // the listed name "App 9" and not "Tool 9".
    EXPECT_EQ(names(visibleApps(recent, flat, "app 9", locate)), QStringList { "App 9" }) << "a search covers every listed application";
    // A single space counts as a search. Each "App n" contains one, so all ten appear and the
    // limit of eight does not apply; the section title follows the same rule.
    EXPECT_EQ(visibleApps(recent, flat, " ", locate).size(), 10);
    EXPECT_EQ(appsSectionTitle(" "), "Apps");
    // Without recent identifiers or a query the section stays empty and does not fall back to the
    // listed applications.
    EXPECT_TRUE(visibleApps({}, flat, "", locate).isEmpty());
}

// Recent applications are those of the system-wide and the user's application folders:
// on a desktop of XDG data folders, the desktop entries of their "applications" folders.
TEST(StartMenuCatalog, RecentAppsComeOnlyFromTheApplicationFolders)
{
    const QString home = QDir::homePath();
    const QString entries = home + "/.local/share/applications";
    const QStringList folders { "/Applications", home + "/Applications", entries, "/usr/share/applications" };
    // A folder covers everything below it at any depth, but the match must end at a folder
    // boundary. "/ApplicationsOld/Old.app" starts with the text "/Applications" and still lies
    // outside it.
    const struct {
        const char* path;
        bool shown;
    } cases[] = {
        { "/Applications/Safari.app", true },
        { "/Applications/Utilities/Terminal.app", true },
        { "/Applications/./Mail.app", true },
        { "/ApplicationsOld/Old.app", false },
        { "/System/Applications/Calculator.app", false },
        { "~/Applications/Mine.app", true },
        { "~/ApplicationsBackup/Mine.app", false },
        { "~/.local/share/applications/mine.desktop", true },
        { "/usr/share/applications/org.example.Editor.desktop", true },
        { "/usr/share/applications-old/org.example.Editor.desktop", false },
        { "/opt/tools/tool.desktop", false },
    };
    for (const auto& c : cases) {
        QString path = QString::fromUtf8(c.path);
        // Qt does not expand a tilde, and the home is known only at run time. Dropping just the
        // first character keeps the slash: "~/Applications/Mine.app" becomes the home followed by
        // "/Applications/Mine.app".
        if (path.startsWith('~'))
            path = home + path.mid(1);
        // The locator gives this path for any identifier, so the outcome depends only on the path
        // and the folder list.
        const ApplicationLocator locate = [&](const QString&) { return std::optional(QUrl::fromLocalFile(path)); };
        EXPECT_EQ(recentAppTiles({ "id" }, locate, folders).size(), c.shown ? 1 : 0) << c.path;
    }

    // The process's folders: "/Applications" and "~/Applications", and the "applications"
    // folders of the user's and the system's data folders; not the system's own one.
    const QStringList process = recentAppFolders();
    EXPECT_TRUE(process.contains("/Applications"));
    EXPECT_TRUE(process.contains(home + "/Applications"));
    EXPECT_FALSE(process.contains("/System/Applications"));
    // The standard locations vary between desktops, so they are asked for here and not written
    // out. The list compares strings exactly, hence the cleaning of each path before the lookup.
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        EXPECT_TRUE(process.contains(QDir::cleanPath(folder))) << folder.toStdString();
}

} // namespace
