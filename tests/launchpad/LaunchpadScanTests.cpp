/*
 * Checks how application folders become the launchpad's list: top-level applications, one group
 * per subfolder, and a tile and dates for each identifier. The same scan runs over two sources,
 * simulated folders held in memory and real desktop entries written to a temporary folder. Small
 * helpers turn a result into lists of strings, so that one comparison covers content and order.
 * Two tests change environment variables of the whole process and put them back before they
 * compare.
 */
#include "foundation/Log.h"
#include "launchpad/LaunchpadScan.h"
#include "platform/linux/XdgApplicationFolders.h"
#include "platform/sim/SimApplicationFolders.h"
#include "tests/launchpad/LaunchpadTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace palvo;
using namespace palvo::test;

namespace {

// Ranks behind /Applications: when both hold the same identifier, the copy in /Applications wins.
const QString kHome = SimApplicationFolders::homeApplicationsPath();

// The name has a default, so rows that do not care about names can leave it out.
struct SimApp {
    QString path;
    QString id;
    QString name = {};
};

// Keeps the order of the scan, so a comparison also checks the sorting.
QStringList scannedIDs(const QList<AppTile>& tiles)
{
    QStringList ids;
    for (const AppTile& tile : tiles)
        ids.append(tile.bundleIdentifier);
    return ids;
}

// Gives texts such as "Utilities=t". Two groups of the same name stay two texts, so a wrong merge
// would be seen.
QStringList groupsOf(const LaunchpadScan& scan)
{
    QStringList groups;
    for (const LaunchpadScan::SeedGroup& group : scan.fsGroups)
        groups.append(group.name + QLatin1Char('=') + group.bundleIDs.join(QLatin1Char(',')));
    return groups;
}

struct ScanCase {
    const char* name;
    QList<SimApp> apps;
    QStringList topLevel;
    QStringList groups;
};

class LaunchpadSimScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(LaunchpadSimScan, ListsEachApplicationOnceWithItsGroup)
{
    const ScanCase& c = GetParam();
    SimApplicationFolders folders;
    // The last two values are the dates, left unset here. The scan must still give such an
    // application an entry among the dates.
    for (const SimApp& app : c.apps)
        folders.install({ app.path, app.id, app.name, {}, {} });
    // The second argument is the program's own identifier, which the scan leaves out of the list.
    const LaunchpadScan scan = LaunchpadScan::scan(folders, QStringLiteral("verinalt.Palvo"));
    EXPECT_EQ(scannedIDs(scan.topLevelApps), c.topLevel);
    EXPECT_EQ(groupsOf(scan), c.groups);
    // Invariants: one tile and one date per found identifier, each listed once.
    QStringList listed = scannedIDs(scan.topLevelApps);
    for (const auto& group : scan.fsGroups)
        listed += group.bundleIDs;
    EXPECT_EQ(listed.size(), scan.appsByBundleID.size());
    // A set drops repeats, so equal sizes mean that no identifier is listed twice, neither on top
    // nor across the groups.
    EXPECT_EQ(QSet<QString>(listed.cbegin(), listed.cend()).size(), listed.size());
    EXPECT_EQ(scan.datesByBundleID.size(), scan.appsByBundleID.size());
    EXPECT_TRUE(scan.isComplete);
}

INSTANTIATE_TEST_SUITE_P(Trees, LaunchpadSimScan,
    ::testing::Values(
        ScanCase { "SameAppInTwoFolders",
            { { "/Applications/Mail.app", "m", "Mail" }, { kHome + "/Mail.app", "m", "Old Mail" } }, { "m" }, {} },
        ScanCase { "TopLevelBeforeSubfolderInListing",
            { { "/Applications/Alpha.app", "x" }, { "/Applications/Utilities/Beta.app", "x" }, { "/Applications/Utilities/Gamma.app", "g" } },
            { "x" }, { "Utilities=g" } },
        ScanCase { "SubfolderBeforeTopLevelInListing",
            { { "/Applications/Zed.app", "x" }, { "/Applications/Utilities/Beta.app", "x" } }, {}, { "Utilities=x" } },
        ScanCase { "SubfolderOfSeenAppsYieldsNoGroup",
            { { "/Applications/Mail.app", "m" }, { kHome + "/Tools/Mail.app", "m" } }, { "m" }, {} },
        ScanCase { "SameNamedGroupsStayApart",
            { { "/Applications/Utilities/Term.app", "t" }, { "/System/Applications/Utilities/Disk.app", "d" } },
            {}, { "Utilities=t", "Utilities=d" } },
        ScanCase { "DeepAppsBelongToTheirSubfolderButNotInsideBundles",
            { { "/Applications/Dev/Tools/Deep/Prof.app", "p" }, { "/Applications/Dev/Xcode.app", "x" },
                { "/Applications/Dev/Xcode.app/Contents/Helper.app", "h" } },
            {}, { "Dev=p,x" } },
        ScanCase { "GroupSortedByLocalizedNameStable",
            { { "/Applications/G/1.app", "z", "zeta" }, { "/Applications/G/2.app", "a", "Alpha" }, { "/Applications/G/3.app", "b", "alpha" },
                { "/Applications/G/4.app", "e", "Éclair" } },
            {}, { "G=a,b,e,z" } },
        ScanCase { "HiddenEntries",
            { { "/Applications/.Secret.app", "s" }, { "/Applications/.Hidden/Tool.app", "t" }, { "/Applications/Sub/.inner/Found.app", "f" },
                { "/Applications/Sub/.Skipped.app", "k" } },
            {}, { "Sub=f" } },
        ScanCase { "NoIdentifierOwnAppAndWrongExtension",
            { { "/Applications/Blank.app", "" }, { "/Applications/Palvo.app", "verinalt.Palvo" }, { "/Applications/Caps.APP", "c" },
                { "/Applications/Real.app", "r" } },
            { "r" }, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchpadScan, NamesAndDatesComeFromTheFirstCopyAndUnreadableDatesAreDistantPast)
{
    SimApplicationFolders folders;
    const QDateTime created(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);
    const QDateTime modified(QDate(2025, 1, 2), QTime(9, 0), Qt::UTC);
    folders.install({ "/Applications/Mail.app", "m", "Mail", created, modified });
    // The second copy differs in name and creation date, so any value taken from it would show in
    // the checks.
    folders.install({ kHome + "/Mail.app", "m", "Other", modified, modified });
    folders.install({ "/Applications/Notes.app", "n", "Notes", {}, {} });
    const LaunchpadScan scan = LaunchpadScan::scan(folders, {});
    EXPECT_EQ(scan.appsByBundleID.value("m").displayName, QStringLiteral("Mail"));
    EXPECT_EQ(scan.datesByBundleID.value("m"), (LaunchpadAppDates { created, modified }));
    EXPECT_EQ(scan.datesByBundleID.value("n").created, LaunchpadAppDates::distantPast());
    EXPECT_EQ(scan.datesByBundleID.value("n").modified, LaunchpadAppDates::distantPast());
    // An unreadable date lies before 1970, so it sorts as older than an application dated at the
    // epoch.
    EXPECT_LT(LaunchpadAppDates::distantPast(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST(LaunchpadScan, MissingFolderIsEmptyButUnreadableFolderMakesTheScanIncomplete)
{
    SimApplicationFolders folders;
    folders.install({ "/Applications/Mail.app", "m" });
    // A folder that does not exist has nothing to miss, so the scan counts as complete. An
    // unreadable one may hide applications, which the result has to admit while still listing what
    // the other folders gave.
    folders.setStatus(kHome, ApplicationFolderListing::Status::missing);
    EXPECT_TRUE(LaunchpadScan::scan(folders, {}).isComplete);
    folders.setStatus("/System/Applications", ApplicationFolderListing::Status::unreadable);
    const LaunchpadScan scan = LaunchpadScan::scan(folders, {});
    EXPECT_FALSE(scan.isComplete);
    EXPECT_EQ(scannedIDs(scan.topLevelApps), QStringList { "m" });
}

TEST(LaunchpadScan, SeedInterleavesAppsAndFoldersByName)
{
    LaunchpadScan scan;
    // Expected order by name without regard to case: alpha, the application Beta, the folder Beta,
    // the folder beta, Zed.
    scan.topLevelApps = { AppTile { "z", "Zed", {} }, AppTile { "a", "alpha", {} }, AppTile { "b", "Beta", {} } };
    scan.fsGroups = { { "Beta", { "x", "y" } }, { "beta", { "w" } } };
    const QList<LaunchpadLayoutItem> items = scan.seedItems();
    // An application stays ahead of a folder of the same name; earlier groups first.
    EXPECT_EQ(withUuidsMasked(textOf(LaunchpadLayout { items })), QStringLiteral("a b <uuid>:Beta=x,y <uuid>:beta=w z"));
    // Items 2 and 3 are the two folders. Their ids are masked in the text above, so it is checked
    // here that they differ although the names match but for case.
    EXPECT_NE(items.at(2).folder()->id, items.at(3).folder()->id);
}

TEST(LaunchpadScan, SortedIdentifiersFollowTheLocalizedOrder)
{
    LaunchpadScan scan;
    // By plain character codes Org.A would come first, as a capital O precedes a small c. The
    // order between Org.A and org.a is left open by the checks.
    for (const char* id : { "org.b", "Org.A", "org.a", "com.z" })
        scan.appsByBundleID.insert(id, AppTile { id, id, {} });
    const QStringList sorted = scan.sortedBundleIDs();
    EXPECT_EQ(sorted.first(), QStringLiteral("com.z"));
    EXPECT_EQ(sorted.last(), QStringLiteral("org.b"));
}

// ---- Desktop entries ----

class XdgScan : public ::testing::Test {
protected:
    // Gives each test two empty folders of its own, home ranking before system.
    void SetUp() override
    {
        home = temporaryFolder() + "/home/applications";
        system = temporaryFolder() + "/usr/share/applications";
        QDir().mkpath(home);
        QDir().mkpath(system);
    }

    // Puts the group header and the type in front, so the body holds just the remaining keys, one
    // per line. The relative path may lead through subfolders.
    QString entry(const QString& folder, const QString& relative, const QByteArray& body)
    {
        return writeFile(folder + "/" + relative, "[Desktop Entry]\nType=Application\n" + body);
    }

    // The folders are given in order of precedence. The last one is not created by any test, so
    // each scan also passes over a missing folder.
    LaunchpadScan scan() const { return LaunchpadScan::scan(XdgApplicationFolders({ home, system, temporaryFolder() + "/none" }), {}); }

    QString home;
    QString system;
};

TEST_F(XdgScan, ReadsNamesFieldCodesSubfoldersAndPrecedence)
{
    // The entries run "true" because one whose program cannot be found is left out of the list.
    entry(system, "org.gnome.TextEditor.desktop", "Name=Text Editor\nExec=true %U --new-window\nIcon=org.gnome.TextEditor\n");
    entry(system, "kde/okular.desktop", "Name=Okular\nExec=true %f\n");
    entry(system, "kde/extra/kate.desktop", "Name=Kate\nExec=true -b %F\n");
    entry(system, "masked.desktop", "Name=Masked\nExec=true\n");
    // The entry in home has the same identifier and is found first. Being hidden, it also takes
    // the system's copy out of the list.
    entry(home, "masked.desktop", "Name=Masked\nExec=true\nHidden=true\n");
    entry(system, "quiet.desktop", "Name=Quiet\nExec=true\nNoDisplay=true\n");
    entry(system, "elsewhere.desktop", "Name=Elsewhere\nExec=true\nOnlyShowIn=NoSuchDesktopHere;\n");
    // Only the final .desktop is cut off, so the identifier is user.app.
    entry(home, "user.app.desktop", "Name=User App\nExec=true %u\n");
    writeFile(system + "/.hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hidden\nExec=true\n");

    const LaunchpadScan result = scan();
    EXPECT_EQ(scannedIDs(result.topLevelApps), (QStringList { "user.app", "org.gnome.TextEditor" }));
    // Slashes below the data folder become dashes: kde/extra/kate.desktop is kde-extra-kate. Both
    // entries belong to the group kde, sorted by name, Kate before Okular.
    EXPECT_EQ(groupsOf(result), QStringList { "kde=kde-extra-kate,kde-okular" });
    EXPECT_EQ(result.appsByBundleID.value("org.gnome.TextEditor").displayName, QStringLiteral("Text Editor"));
    EXPECT_TRUE(result.isComplete) << "a missing data folder is not an unreadable one";
    EXPECT_TRUE(result.datesByBundleID.value("org.gnome.TextEditor").modified > LaunchpadAppDates::distantPast());
}

// Each file fails for another reason: unreadable content, no group header, another type, a missing
// TryExec program, a missing Exec program. The sound entry shows that none of them stops the scan.
TEST_F(XdgScan, BrokenEntriesAreNotApplications)
{
    writeFile(system + "/garbage.desktop", "\x01\x02 not a key file [[[\n");
    writeFile(system + "/nogroup.desktop", "Name=No Group\nExec=true\n");
    writeFile(system + "/link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org\n");
    entry(system, "gone.desktop", "Name=Gone\nExec=true\nTryExec=/nonexistent/palvo-test-program\n");
    entry(system, "uninstalled.desktop", "Name=Uninstalled\nExec=palvo-no-such-program %u\n");
    entry(system, "fine.desktop", "Name=Fine\nExec=true\n");
    EXPECT_EQ(scannedIDs(scan().topLevelApps), QStringList { "fine" });
}

TEST_F(XdgScan, EntriesBeyondTheBoundsAndPipesAreLeftOutWithALogLine)
{
    // One character above the limit. The same name shortened by one, in longest-name.desktop, sits
    // exactly on the limit and must be kept.
    const QByteArray longName(XdgApplicationFolders::maximumNameLength + 1, 'N');
    entry(system, "long-name.desktop", "Name=" + longName + "\nExec=true\n");
    // The comment's value alone reaches the size limit, so the other lines push the file over it.
    entry(system, "huge.desktop", "Name=Huge\nExec=true\nComment=" + QByteArray(XdgApplicationFolders::maximumEntryBytes, 'c') + "\n");
    entry(system, "longest-name.desktop", "Name=" + longName.chopped(1) + "\nExec=true\n");
    // Opening a pipe for reading normally waits for a writer, and there is none here. The scan has
    // to look at the file type first, or this test would hang.
    makeNamedPipe(system + "/kde/pipe.desktop");
    entry(system, "kde/okular.desktop", "Name=Okular\nExec=true %f\n");
    entry(system, "fine.desktop", "Name=Fine\nExec=true\n");
    // Made before the scan, so that the lines logged during it are caught.
    LogCapture log;

    const LaunchpadScan result = scan();

    EXPECT_EQ(scannedIDs(result.topLevelApps), (QStringList { "fine", "longest-name" }));
    EXPECT_EQ(groupsOf(result), QStringList { "kde=kde-okular" });
    const QString lines = log.messages("XdgApplicationFolders").join('\n');
    EXPECT_TRUE(lines.contains("long-name: its name is longer than 1024 characters")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("huge.desktop is larger than 1048576 bytes")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("pipe.desktop is not a regular file")) << lines.toStdString();
}

TEST_F(XdgScan, LocalizedNameFollowsTheUsersLanguage)
{
    entry(system, "files.desktop", "Name=Files\nName[fi]=Tiedostot\nName[de]=Dateien\nExec=true\n");
    // The old values are kept because the environment belongs to the whole process and later tests
    // read it too.
    const QByteArray saved = qgetenv("LANGUAGE");
    const QByteArray savedAll = qgetenv("LC_ALL");
    qputenv("LANGUAGE", "fi");
    qputenv("LC_ALL", "fi_FI.UTF-8");
    const QString finnish = scan().appsByBundleID.value("files").displayName;
    // LC_ALL stays Finnish while LANGUAGE changes to German, so the second result shows that
    // LANGUAGE decides.
    qputenv("LANGUAGE", "de");
    const QString german = scan().appsByBundleID.value("files").displayName;
    qputenv("LANGUAGE", saved);
    qputenv("LC_ALL", savedAll);
    EXPECT_EQ(finnish, QStringLiteral("Tiedostot"));
    EXPECT_EQ(german, QStringLiteral("Dateien"));
}

TEST_F(XdgScan, AFolderThatIsNotADirectoryMakesTheScanIncomplete)
{
    entry(system, "fine.desktop", "Name=Fine\nExec=true\n");
    // SetUp has made home a directory. It is replaced by a file of the same name, which exists but
    // cannot be listed, unlike a missing folder.
    QDir(home).removeRecursively();
    writeFile(home, "not a folder");
    const LaunchpadScan result = scan();
    EXPECT_FALSE(result.isComplete);
    EXPECT_EQ(scannedIDs(result.topLevelApps), QStringList { "fine" });
}

TEST(XdgApplicationFolders, FoldersFollowTheEnvironmentInPrecedenceOrder)
{
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", "/data/home");
    // Covers three rules at once: the relative path is dropped, the slash at the end of
    // /usr/share/ does not double, and the repeated /opt/share counts once, at its first place.
    qputenv("XDG_DATA_DIRS", "/opt/share:relative:/usr/share/:/opt/share");
    // Without arguments the folders come from the environment, so the object is made after the
    // variables are set.
    const QStringList folders = XdgApplicationFolders().folderPaths();
    qputenv("XDG_DATA_HOME", savedHome);
    qputenv("XDG_DATA_DIRS", savedDirs);
    EXPECT_EQ(folders, (QStringList { "/data/home/applications", "/opt/share/applications", "/usr/share/applications" }));
}

} // namespace
