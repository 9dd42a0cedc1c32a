#include "start_menu/StartMenuCatalog.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::StartMenuCatalog;

namespace {

AppTile app(const QString& id, const QString& name) { return AppTile { id, name, std::nullopt }; }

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
    const QList<HomeFolderShortcut> all = homeFolderShortcuts("/home/ada", "/usr/share/applications");
    EXPECT_EQ(names(all), (QStringList { "Home", "Documents", "Downloads", "Desktop", "Pictures", "Movies", "Music", "Applications" }));
    EXPECT_EQ(all.front().url, QUrl::fromLocalFile("/home/ada"));
    EXPECT_EQ(all.at(2).url, QUrl::fromLocalFile("/home/ada/Downloads"));
    EXPECT_EQ(all.back().url, QUrl::fromLocalFile("/usr/share/applications")) << "not the folder inside the home";
    EXPECT_EQ(names(filteredHomeShortcuts(all, "do")), (QStringList { "Documents", "Downloads" }));
    EXPECT_EQ(names(filteredHomeShortcuts(all, "mo")), QStringList { "Movies" });
}

TEST(StartMenuCatalog, RecentFilesFilterByFileNameAndShowEight)
{
    QList<QUrl> urls;
    for (int i = 0; i < 12; ++i)
        urls << QUrl::fromLocalFile(QStringLiteral("/docs/%1.%2").arg(i % 4 == 0 ? "report" : "note").arg(i));
    EXPECT_EQ(visibleRecentFiles(urls, "").size(), 8);
    EXPECT_EQ(visibleRecentFiles(urls, "REPORT").size(), 3);
    EXPECT_EQ(visibleRecentFiles(urls, "docs").size(), 0) << "only the file name is searched";

    EXPECT_EQ(recentFileTitle(QUrl::fromLocalFile("/a/report.final.pdf")), "report.final");
    EXPECT_EQ(recentFileTitle(QUrl::fromLocalFile("/a/archive.tar.gz")), "archive.tar");
    EXPECT_EQ(recentFileTitle(QUrl::fromLocalFile("/a/.bashrc")), ".bashrc");
    EXPECT_EQ(recentFileFolder(QUrl::fromLocalFile("/a/b/report.final.pdf")), "/a/b");
}

TEST(StartMenuCatalog, FoldersFlattenAndAllAppsSortStablyAndFollowTheQuery)
{
    LaunchpadEntry folder(AppFolderTile { "virtual:F", "Utilities", { app("t", "Terminal"), app("c", "calculator") }, {}, {} });
    const QList<LaunchpadEntry> entries { LaunchpadEntry(app("s", "Safari")), folder, LaunchpadEntry(app("C", "Calculator")) };
    const QList<AppTile> flat = flattenedAppTiles(entries);
    EXPECT_EQ(names(flat), (QStringList { "Safari", "Terminal", "calculator", "Calculator" }));
    EXPECT_EQ(names(allApps(flat, "")), (QStringList { "calculator", "Calculator", "Safari", "Terminal" })) << "equal names keep their order";
    EXPECT_EQ(names(allApps(flat, "a")), (QStringList { "calculator", "Calculator", "Safari", "Terminal" }));
    EXPECT_EQ(names(allApps(flat, "ter")), QStringList { "Terminal" });
}

TEST(StartMenuCatalog, RecentAppsShowTheFirstEightListedOnesAndASearchShowsMatches)
{
    QList<AppTile> flat;
    QStringList recent;
    for (int i = 0; i < 10; ++i) {
        recent << QStringLiteral("id%1").arg(i);
        if (i != 2)
            flat << app(QStringLiteral("id%1").arg(i), QStringLiteral("App %1").arg(i));
    }
    // The third identifier is no longer installed: it is dropped, not replaced.
    const QList<AppTile> shown = visibleApps(recent, flat, "");
    EXPECT_EQ(names(shown), (QStringList { "App 0", "App 1", "App 3", "App 4", "App 5", "App 6", "App 7" }));
    EXPECT_EQ(appsSectionTitle(""), "Recent Apps");

    EXPECT_EQ(names(visibleApps(recent, flat, "app 9")), QStringList { "App 9" }) << "a search covers every listed application";
    EXPECT_EQ(visibleApps(recent, flat, " ").size(), 9);
    EXPECT_EQ(appsSectionTitle(" "), "Apps");
    EXPECT_TRUE(visibleApps({}, flat, "").isEmpty());
}

} // namespace
