/*
 * Checks Launchpad search and sorting with tables of inputs and expected results, each run by one
 * loop. Scores are ranks, lower being better: 0 for the whole name, 1 for a name prefix, 10 plus
 * the offset for a match further in, and the same steps raised by 100 for an application's bundle
 * identifier. The later tests check whole lists by comparing display names joined into one string.
 */
#include "launchpad/LaunchpadSearch.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::launchpad_search;

namespace {

LaunchpadEntry searchApp(const char* id, const char* name) { return AppTile { QString::fromUtf8(id), QString::fromUtf8(name), std::nullopt }; }
LaunchpadEntry folder(const char* id, const char* name, QList<AppTile> apps = {})
{
    AppFolderTile tile;
    // The prefix lets the score table show that a query for "virtual" finds nothing: a folder's
    // identifier is not searched, unlike an application's.
    tile.identifier = QStringLiteral("virtual:") + QString::fromUtf8(id);
    tile.displayName = QString::fromUtf8(name);
    tile.apps = std::move(apps);
    return tile;
}

// One string holds both membership and order, so a missing, extra or misplaced entry fails the
// same comparison. An empty list gives an empty string, as the row for "nothing" expects.
QString names(const QList<LaunchpadEntry>& entries)
{
    QStringList list;
    for (const LaunchpadEntry& entry : entries)
        list.append(displayName(entry));
    return list.join(QLatin1Char(','));
}

TEST(LaunchpadSearchScore, Table)
{
    struct Case {
        LaunchpadEntry entry;
        const char* query;
        int score;
    };
    const Case cases[] = {
        { searchApp("com.apple.Safari", "Safari"), "safari", 0 },
        { searchApp("com.apple.Safari", "Safari"), "SAF", 1 },          // case-insensitive prefix
        { searchApp("com.apple.Safari", "Safari"), "a", 11 },            // one character before the first "a"
        { searchApp("com.apple.Maps", "Maps"), "a", 11 },
        { searchApp("com.apple.Safari", "Safari"), "ri", 14 },
        { searchApp("org.gnome.TextEditor", "Text Editor"), "editor", 15 },
        { searchApp("com.apple.Safari", "Safari"), "com.apple.safari", 100 },
        { searchApp("com.apple.Safari", "Safari"), "com.apple", 101 },
        { searchApp("com.apple.Safari", "Safari"), "apple", 114 },
        { searchApp("com.apple.Safari", "Safari"), "zz", noMatch },
        // Offsets count user-perceived characters: "e" + combining accent is one.
        { searchApp("x.cafe", "Cafe\u0301 Noir"), "noir", 15 },
        { searchApp("x.flags", "\U0001F1EB\U0001F1EE Maps"), "maps", 12 },
        // A folder matches by its own name only, never by its members.
        { folder("F", "Games", { AppTile { "com.chess", "Chess", std::nullopt } }), "gam", 1 },
        { folder("F", "Games", { AppTile { "com.chess", "Chess", std::nullopt } }), "chess", noMatch },
        { folder("F", "Games"), "virtual", noMatch },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << displayName(c.entry).toStdString() << " / " << c.query);
        EXPECT_EQ(matchScore(c.entry, QString::fromUtf8(c.query)), c.score);
    }
}

TEST(LaunchpadVisibleEntries, QueryFiltersAndOrders)
{
    // For the query "a", Alpha scores 1 as a prefix and Safari, Maps and Mail score 11 each, while
    // Utilities has no "a" and drops out. Alpha's identifier holds "Terminal" at offset 10, so
    // that query finds it at 120, while the folder containing Terminal stays out.
    const QList<LaunchpadEntry> entries = {
        searchApp("com.apple.Safari", "Safari"),
        searchApp("com.apple.Maps", "Maps"),
        searchApp("org.example.Mail", "Mail"),
        folder("F", "Utilities", { AppTile { "com.apple.Terminal", "Terminal", std::nullopt } }),
        searchApp("com.apple.Terminal2", "Alpha"),
    };
    struct Case {
        const char* searchText;
        LaunchpadSortMode mode;
        const char* names;
    };
    const Case cases[] = {
        { "", LaunchpadSortMode::manual, "Safari,Maps,Mail,Utilities,Alpha" }, // no query: the sort mode's order
        { "", LaunchpadSortMode::name, "Alpha,Mail,Maps,Safari,Utilities" },
        { " \n\t ", LaunchpadSortMode::manual, "Safari,Maps,Mail,Utilities,Alpha" }, // blank is no query
        { "a", LaunchpadSortMode::manual, "Alpha,Mail,Maps,Safari" },  // Alpha 1, then the 11s by name
        { "  ma ", LaunchpadSortMode::name, "Mail,Maps" },             // trimmed
        { "com.apple", LaunchpadSortMode::manual, "Alpha,Maps,Safari" }, // bundle prefix, 101 each, by name
        { "Terminal", LaunchpadSortMode::manual, "Alpha" },              // a folder member is not found by its name
        { "nothing", LaunchpadSortMode::manual, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.searchText);
        EXPECT_EQ(names(visibleEntries(entries, QString::fromUtf8(c.searchText), c.mode, {})).toStdString(), c.names);
    }
}

TEST(LaunchpadVisibleEntries, SortModes)
{
    // Fixed noon times in UTC keep the order independent of the machine's clock and time zone;
    // only the day differs.
    const auto at = [](int day) { return QDateTime(QDate(2025, 1, day), QTime(12, 0), Qt::UTC); };
    const QList<LaunchpadEntry> entries = {
        searchApp("b", "beta"),
        searchApp("a", "Alpha"),
        folder("F", "Folder", { AppTile { "m1", "One", std::nullopt }, AppTile { "m2", "Two", std::nullopt } }),
        searchApp("n", "No dates"),
        searchApp("c", "Gamma"),
    };
    // Keys are bundle identifiers; each value holds the creation date, then the modification date.
    // The folder's members were created on days 2 and 7, so it counts as 7, ahead of the two 5s;
    // by modification it counts as 3, between Gamma's 4 and beta's 1. "n" has no dates and comes
    // last in both date orders, which run newest first.
    const QHash<QString, LaunchpadAppDates> dates = {
        { "b", { at(5), at(1) } },
        { "a", { at(3), at(9) } },
        { "m1", { at(2), at(2) } },
        { "m2", { at(7), at(3) } }, // the folder takes its newest member
        { "c", { at(5), at(4) } },  // same creation as beta: by name
    };
    struct Case {
        LaunchpadSortMode mode;
        const char* names;
    };
    const Case cases[] = {
        { LaunchpadSortMode::manual, "beta,Alpha,Folder,No dates,Gamma" },
        { LaunchpadSortMode::name, "Alpha,beta,Folder,Gamma,No dates" },
        { LaunchpadSortMode::dateCreated, "Folder,beta,Gamma,Alpha,No dates" },
        { LaunchpadSortMode::dateModified, "Alpha,Gamma,Folder,beta,No dates" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_EQ(names(sortedEntries(entries, c.mode, dates)).toStdString(), c.names);
    }
}

} // namespace
