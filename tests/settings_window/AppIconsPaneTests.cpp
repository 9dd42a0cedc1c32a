/*
 * Tests the icon override settings from the folder scan up to the view model. scanInstalledApps
 * turns application folders into entries, OtherAppsLoader runs such a scan later and keeps the
 * newest result, and the model splits applications into known and other ones. Overrides are
 * written by chooseOverrideImage, storePaddingFraction and clearOverride into the shared
 * PalvoPreferences, and are read back there or through the row and preview functions. Scans
 * started by a loader or model finish during runUntilIdle, so checks before that call see the
 * pending state and checks after it see the result.
 */
#include "dock_model/IconCacheService.h"
#include "platform/Platform.h"
#include "platform/linux/XdgApplicationFolders.h"
#include "platform/sim/SimApplicationFolders.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/AppIconsPane.h"
#include "settings_window/AppIconsSettingsViewModel.h"
#include "tests/settings_store/SettingsTestSupport.h"
#include "tests/support/TestFiles.h"

#include <QColor>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// Keeps the order of the entries, so comparing the result also checks how they are sorted.
QStringList identifiers(const std::vector<AppSettingsEntry>& entries)
{
    QStringList result;
    for (const AppSettingsEntry& entry : entries)
        result << entry.bundleIdentifier;
    return result;
}

// For scan results, where the test checks which applications were found and not in what order.
QStringList sortedIdentifiers(std::vector<AppSettingsEntry> entries)
{
    QStringList result = identifiers(entries);
    result.sort();
    return result;
}

// A picture of one colour lets a single pixel tell which file a preview came from. The file format
// follows from the suffix of the path. The check is an EXPECT because gtest's ASSERT macros cannot
// be used in a function that returns a value.
QString writeImage(const QString& path, QColor color)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(path));
    return path;
}

// Application folders whose listing can run a step of the test in the middle of a
// scan, as a slow scan would let the user go on.
class SteppingFolders final : public ApplicationFolders {
public:
    explicit SteppingFolders(std::shared_ptr<ApplicationFolders> inner) : inner_(std::move(inner)) {}
    QStringList folderPaths() const override { return inner_->folderPaths(); }
    ApplicationFolderListing list(const QString& folderPath) const override
    {
        // The hook is emptied before it runs, so it runs once and may itself start another scan or
        // set a new hook. Calling the stored function in place would make a step that scans again
        // call itself without end, and a step that assigns the hook would destroy the function
        // being run.
        if (auto step = std::exchange(duringNextList, {}))
            step();
        return inner_->list(folderPath);
    }
    Cancellable watch(const QString& folderPath, std::function<void()> changed) override { return inner_->watch(folderPath, std::move(changed)); }

    // Mutable because list is const in the interface but has to use up the hook.
    mutable std::function<void()> duringNextList;

private:
    std::shared_ptr<ApplicationFolders> inner_;
};

class AppIconsPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::installSystemDoubles();
        // The desktop and the folders know different applications: Finder is only on the desktop,
        // Terminal and paint are only in the folders. This lets a test tell which source a row
        // came from.
        desktop = SimDesktopBuilder()
                      .installedApp("com.apple.finder", "Finder")
                      .installedApp("com.example.mail", "Mail")
                      .installedApp("com.example.notes", "Notes")
                      .install();
        folders = std::make_shared<SimApplicationFolders>();
        const QString home = SimApplicationFolders::homeApplicationsPath();
        folders->install({ .path = "/Applications/Mail.app", .bundleIdentifier = "com.example.mail", .displayName = "Mail" });
        folders->install({ .path = "/Applications/Notes.app", .bundleIdentifier = "com.example.notes", .displayName = "Notes" });
        folders->install({ .path = "/Applications/Utilities/Terminal.app", .bundleIdentifier = "com.example.terminal", .displayName = "Terminal" });
        folders->install({ .path = "/Applications/.Secret.app", .bundleIdentifier = "com.example.secret" });
        folders->install({ .path = "/Applications/Palvo.app", .bundleIdentifier = PalvoPreferences::ownBundleIdentifier() });
        folders->install({ .path = "/Applications/Broken.app" });
        // Has the same identifier as /Applications/Notes.app but another name, so the name shows
        // which copy a scan kept.
        folders->install({ .path = home + "/Notes Copy.app", .bundleIdentifier = "com.example.notes", .displayName = "Notes Copy" });
        // The lower-case name matters for sorting: compared by character codes, "paint" would come
        // after "Terminal"; compared without case, it comes before.
        folders->install({ .path = home + "/Paint.app", .bundleIdentifier = "com.example.paint", .displayName = "paint" });
        // The wrapper is installed, not the folders themselves, so that code asking the platform
        // for application folders runs through the hook. Without a hook it behaves just like the
        // folders it wraps.
        stepping = std::make_shared<SteppingFolders>(folders);
        Platform::install<ApplicationFolders>(stepping);
    }

    std::shared_ptr<SimDesktop> desktop;
    std::shared_ptr<SimApplicationFolders> folders;
    std::shared_ptr<SteppingFolders> stepping;
    QTemporaryDir dir;
};

TEST_F(AppIconsPane, TheScanListsEachInstalledApplicationOnceFromTheFirstFolderThatHasIt)
{
    const std::vector<AppSettingsEntry> found = scanInstalledApps(*folders, PalvoPreferences::ownBundleIdentifier());
    // Sub-folder applications are found; hidden names, entries without an identity and
    // Palvo itself are not; the copy in /Applications wins over the home folder's.
    EXPECT_EQ(sortedIdentifiers(found), (QStringList { "com.example.mail", "com.example.notes", "com.example.paint", "com.example.terminal" }));
    // The list above shows that the identifier appears once; this loop shows that the right copy
    // supplied the name.
    for (const AppSettingsEntry& entry : found) {
        if (entry.bundleIdentifier == QStringLiteral("com.example.notes")) {
            EXPECT_EQ(entry.displayName, QStringLiteral("Notes"));
        }
    }
}

TEST_F(AppIconsPane, TheScanReadsTheDesktopEntriesOfTheXdgFolders)
{
    const QString user = dir.filePath("user"), system = dir.filePath("system");
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=%1\nExec=sh\n";
    test::writeFile(user + "/editor.desktop", QString::fromLatin1(entry).arg("My Editor").toUtf8());
    test::writeFile(user + "/viewer.desktop", "[Desktop Entry]\nType=Application\nName=Viewer\nExec=sh\nNoDisplay=true\n");
    test::writeFile(system + "/editor.desktop", QString::fromLatin1(entry).arg("System Editor").toUtf8());
    test::writeFile(system + "/viewer.desktop", QString::fromLatin1(entry).arg("Viewer").toUtf8());
    // A sub-folder becomes part of the identifier, as the desktop entry specification has it:
    // kde/okular.desktop is known as kde-okular.
    test::writeFile(system + "/kde/okular.desktop", QString::fromLatin1(entry).arg("Okular").toUtf8());
    // The order of the folders is their precedence, the user's before the system's. The third
    // folder does not exist and must simply add nothing.
    XdgApplicationFolders xdg({ user, system, dir.filePath("missing") });

    std::vector<AppSettingsEntry> found = scanInstalledApps(xdg, PalvoPreferences::ownBundleIdentifier());
    // Sorting puts "My Editor" before "Okular", which the ordered comparison and found[0] below
    // rely on.
    sortAppSettingsEntries(found);
    // The user's entry wins; one that stays out of menus hides the system's copy too.
    EXPECT_EQ(identifiers(found), (QStringList { "editor", "kde-okular" }));
    EXPECT_EQ(found[0].displayName, QStringLiteral("My Editor"));
}

TEST_F(AppIconsPane, OnlyTheNewestScanStoresItsResult)
{
    int stored = 0;
    OtherAppsLoader loader([&] { ++stored; });
    // The first scan (nothing known) is still listing when the known set grows and a
    // second scan starts and finishes; the first one's late result must not replace it.
    stepping->duringNextList = [&] {
        stepping->duringNextList = [&] {}; // the second scan's listing
        // This load names mail as known and the outer one names nothing, so their results differ:
        // the outer scan would list mail. The final entries therefore tell whose result was kept.
        loader.load(QStringLiteral("com.example.mail"), { QStringLiteral("com.example.mail") });
        // Runs the second scan to its end while the first is still inside its listing, which is
        // the overlap this test needs.
        test::runUntilIdle();
    };
    loader.load(QString(), {});
    test::runUntilIdle();

    EXPECT_TRUE(loader.isLoaded());
    // One call and not two: the outdated scan is dropped without a notice, so nobody is told of a
    // change that did not happen.
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(identifiers(loader.entries()), (QStringList { "com.example.notes", "com.example.paint", "com.example.terminal" }));
}

TEST_F(AppIconsPane, ACancelledOrAbandonedScanChangesNothing)
{
    int stored = 0;
    {
        // The inner scope ends the loader's life while its last scan is still outstanding.
        OtherAppsLoader loader([&] { ++stored; });
        loader.load(QStringLiteral("a"), {});
        // Cancelling before the event loop has run means that the scan has not stored anything
        // yet. Afterwards the loader must look as if nothing had been loaded, not as if an empty
        // result had arrived.
        loader.cancel();
        test::runUntilIdle();
        EXPECT_FALSE(loader.isLoaded());
        EXPECT_TRUE(loader.entries().empty());

        // Loading again after a cancel scans again, even for the same key.
        loader.load(QStringLiteral("a"), {});
        test::runUntilIdle();
        EXPECT_TRUE(loader.isLoaded());
        EXPECT_EQ(stored, 1);
        // Not waited for within the scope, so the loader is destroyed with this scan pending. Its
        // callback must not run afterwards, and the count stays at 1.
        loader.load(QStringLiteral("b"), {});
    }
    // The loader went away before its scan finished.
    test::runUntilIdle();
    EXPECT_EQ(stored, 1);
}

TEST_F(AppIconsPane, KnownAppsGatherEverySourceOnceAndTheScanKeyFollowsThem)
{
    auto& p = PalvoPreferences::shared();
    // Mail and Notes are installed on the desktop too but are not listed: being installed does not
    // make an application known.
    EXPECT_EQ(identifiers(knownAppEntries()), (QStringList { "com.apple.finder" }));

    // This application is known through its override alone. It must still be listed, or the user
    // could no longer reach the override to clear it.
    p.setAppIconOverride(QStringLiteral("org.gone.App"), dir.filePath("x.png"), std::nullopt);
    PinnedTileItem folder;
    folder.folderBundleIdentifiers = { QStringLiteral("com.example.notes"), QStringLiteral("com.example.mail") };
    PinnedTileItem mail;
    mail.bundleIdentifier = QStringLiteral("com.example.mail");
    // Mail is pinned by itself and also sits in the folder, so two sources name it, yet it may
    // appear only once.
    p.pinnedItems.set({ mail, folder });
    const std::vector<AppSettingsEntry> known = knownAppEntries();
    EXPECT_EQ(identifiers(known), (QStringList { "com.apple.finder", "com.example.mail", "com.example.notes", "org.gone.App" }));
    EXPECT_EQ(known.back().subtitle, QStringLiteral("org.gone.App \u2022 App not currently found on disk"));
    // The key is the identifiers joined by commas in entry order, so an application that becomes
    // known gives a new key. The loader tests above pass keys of this form to load.
    EXPECT_EQ(otherAppsScanKey(known), QStringLiteral("com.apple.finder,com.example.mail,com.example.notes,org.gone.App"));
}

TEST_F(AppIconsPane, FolderEntriesKeepTheFirstItemOfAPathAndNameUnnamedOnesByThePath)
{
    auto folderItem = [](const QString& path, std::optional<QString> name) {
        TrailingTileItem item;
        item.kind = TrailingTileItemKind::folder;
        item.folderURL = QUrl::fromLocalFile(path);
        item.folderDisplayName = std::move(name);
        return item;
    };
    TrailingTileItem noURL;
    noURL.kind = TrailingTileItemKind::folder;
    // Four items give two entries. The item without a URL has no path to list, and the second
    // Downloads item repeats a path, so "Zeta" stays and "Other" is dropped. The empty name of the
    // last item counts as no name and gives "Projects", from the end of the path, which then sorts
    // before "Zeta".
    PalvoPreferences::shared().trailingItems.set({ folderItem("/home/u/Downloads", QStringLiteral("Zeta")), noURL,
        folderItem("/home/u/Downloads", QStringLiteral("Other")), folderItem("/home/u/Projects", QString()) });
    const std::vector<FolderIconSettingsEntry> entries = folderIconEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].folderPath, QStringLiteral("/home/u/Projects"));
    EXPECT_EQ(entries[0].displayName, QStringLiteral("Projects"));
    EXPECT_EQ(entries[1].displayName, QStringLiteral("Zeta"));
}

TEST(IconOverridePadding, ClampAndPercentage)
{
    struct Case {
        double value;
        std::optional<double> stored;
    };
    // Zero and anything below it store nothing, so no padding has a single stored form; values
    // above 0.5 become 0.5, and 0.004 is kept as it is. NaN has its own row because every ordered
    // comparison with it is false, so range checks alone could let it through.
    const Case clamps[] = { { -0.2, std::nullopt }, { 0, std::nullopt }, { 0.004, 0.004 }, { 0.29, 0.29 }, { 0.5, 0.5 }, { 0.8, 0.5 },
        { std::numeric_limits<double>::quiet_NaN(), std::nullopt } };
    for (const Case& c : clamps)
        EXPECT_EQ(clampedPaddingFraction(c.value), c.stored) << c.value;

    // Percentages are cut, not rounded: 0.255 gives 25% and 0.999 gives 99%. A bare cut is not
    // enough, though: 0.29 * 100 is 28.999999999999996 in double arithmetic and would show as 28%,
    // and 0.57 would show as 56%.
    const std::pair<std::optional<double>, const char*> texts[] = { { std::nullopt, "0%" }, { 0.0, "0%" }, { 0.255, "25%" }, { 0.29, "29%" },
        { 0.57, "57%" }, { 0.5, "50%" }, { 0.999, "99%" } };
    for (const auto& [fraction, text] : texts)
        EXPECT_EQ(paddingPercentText(fraction), QString::fromLatin1(text)) << fraction.value_or(-1);
}

TEST_F(AppIconsPane, ChoosingClearingAndPaddingWriteTheRightStoreEntries)
{
    auto& p = PalvoPreferences::shared();
    const QString red = writeImage(dir.filePath("red.png"), Qt::red), blue = writeImage(dir.filePath("blue.png"), Qt::blue);

    // Record rows: a new image resets the padding.
    chooseOverrideImage(IconOverrideRowKind::app, "com.example.mail", red);
    // 0.8 is over the limit, so 0.5 is what gets stored; clamping happens on the way into the
    // store.
    storePaddingFraction(IconOverrideRowKind::app, "com.example.mail", 0.8);
    EXPECT_EQ(p.appIconOverride("com.example.mail")->paddingFraction, 0.5);
    chooseOverrideImage(IconOverrideRowKind::app, "com.example.mail", blue);
    // Comparing the whole record shows both effects at once: the new path is in and the padding of
    // the old image is gone.
    EXPECT_EQ(p.appIconOverride("com.example.mail"), (AppIconOverride { "com.example.mail", blue, std::nullopt }));
    storePaddingFraction(IconOverrideRowKind::app, "com.example.mail", 0.2);
    // Padding 0 removes the stored fraction instead of writing a zero, while the override itself
    // stays.
    storePaddingFraction(IconOverrideRowKind::app, "com.example.mail", 0);
    EXPECT_EQ(p.appIconOverride("com.example.mail")->paddingFraction, std::nullopt);

    // The Trash rows are independent.
    chooseOverrideImage(IconOverrideRowKind::trash, "full", red);
    EXPECT_FALSE(p.trashIconOverride(TrashIconState::empty));
    EXPECT_EQ(p.trashIconOverride(TrashIconState::full)->iconPath, red);
    // The key is the raw text of the Trash state. Clearing the state without an override must
    // leave the other one alone.
    clearOverride(IconOverrideRowKind::trash, "empty");
    EXPECT_TRUE(p.trashIconOverride(TrashIconState::full));

    // Property rows: a new image keeps the padding; Clear removes both.
    chooseOverrideImage(IconOverrideRowKind::launchpad, {}, red);
    storePaddingFraction(IconOverrideRowKind::launchpad, {}, 0.1);
    chooseOverrideImage(IconOverrideRowKind::launchpad, {}, blue);
    EXPECT_EQ(p.launchpadIconPaddingFraction(), 0.1);
    clearOverride(IconOverrideRowKind::launchpad, {});
    EXPECT_EQ(p.launchpadIconPath(), std::nullopt);
    EXPECT_EQ(p.launchpadIconPaddingFraction(), std::nullopt);
    // Looks into the store itself, since a getter that returns nothing does not prove that the
    // entry was removed.
    EXPECT_EQ(test::storedDefaults().count("palvo.launchpadIconPaddingFraction"), 0u);

    // Padding without a record writes nothing.
    storePaddingFraction(IconOverrideRowKind::folder, "/nowhere", 0.3);
    EXPECT_FALSE(p.folderIconOverride("/nowhere"));
}

TEST_F(AppIconsPane, PreviewsFollowTheOverrideThenTheDefault)
{
    auto& p = PalvoPreferences::shared();
    const QString red = writeImage(dir.filePath("red.png"), Qt::red);
    const QString notAnImage = test::writeFile(dir.filePath("note.png"), "not an image");
    // Both default icons are fetched before an override is chosen, so they can serve as the
    // reference for the fallback.
    const QImage mailIcon = settingsAppIcon("com.example.mail");
    const QImage ownIcon = settingsAppIcon(PalvoPreferences::ownBundleIdentifier());

    EXPECT_EQ(iconOverridePreview(IconOverrideRowKind::app, "com.example.mail"), mailIcon);
    chooseOverrideImage(IconOverrideRowKind::app, "com.example.mail", red);
    // Checks one pixel and not the whole image, so the test does not depend on the size of the
    // preview.
    EXPECT_EQ(iconOverridePreview(IconOverrideRowKind::app, "com.example.mail").pixelColor(4, 4), QColor(Qt::red));

    // A file that does not load, or that is gone: the default, while the row still names the file.
    chooseOverrideImage(IconOverrideRowKind::startMenu, {}, notAnImage);
    // The start menu has no application of its own behind it, so it falls back to Palvo's icon.
    EXPECT_EQ(iconOverridePreview(IconOverrideRowKind::startMenu, {}), ownIcon);
    // An ASSERT, because with the file still in place the checks below would test nothing.
    ASSERT_TRUE(QFile::remove(red));
    EXPECT_EQ(iconOverridePreview(IconOverrideRowKind::app, "com.example.mail"), settingsAppIcon("com.example.mail"));
    const IconOverrideRowState row = appIconOverrideRow(makeAppSettingsEntry("com.example.mail"));
    EXPECT_TRUE(row.hasOverride);
    EXPECT_EQ(row.overrideFileName, QStringLiteral("red.png"));

    const IconOverrideRowState full = trashIconOverrideRow(TrashIconState::full);
    EXPECT_EQ(full.title, QStringLiteral("Trash (Full)"));
    EXPECT_FALSE(full.hasOverride);
    // Without an override the Trash row still has a picture to show, not a null image.
    EXPECT_FALSE(iconOverridePreview(IconOverrideRowKind::trash, "full").isNull());
    EXPECT_TRUE(startMenuIconOverrideRow().hasOverride);
    EXPECT_EQ(startMenuIconOverrideRow().overrideFileName, QStringLiteral("note.png"));
    (void)p;
}

TEST_F(AppIconsPane, TheModelListsOtherAppsAfterItsScanAndMovesAnOverriddenOneToOverrides)
{
    const QString red = writeImage(dir.filePath("red.png"), Qt::red);
    // Creating the model already starts the scan; the other applications arrive only when the
    // event loop runs.
    AppIconsSettingsViewModel model;
    EXPECT_FALSE(model.otherAppsLoaded());
    test::runUntilIdle();
    ASSERT_TRUE(model.otherAppsLoaded());
    auto keys = [](const QVariantList& rows) {
        QStringList result;
        for (const QVariant& row : rows)
            result << row.toMap().value("key").toString();
        return result;
    };
    EXPECT_EQ(keys(model.knownAppRows()), (QStringList { "com.apple.finder" }));
    EXPECT_EQ(keys(model.otherAppRows()), (QStringList { "com.example.mail", "com.example.notes", "com.example.paint", "com.example.terminal" }));
    EXPECT_EQ(keys(model.trashRows()), (QStringList { "empty", "full" }));

    // The chooser is set for the whole class, not for one model. This one refers to the local
    // variable red, so it must not outlive the test; the next one captures nothing and replaces
    // it. An empty result stands for a cancelled choice.
    AppIconsSettingsViewModel::setImageChooser([&] { return std::optional<QString>(red); });
    model.chooseImage("app", "com.example.paint");
    AppIconsSettingsViewModel::setImageChooser([] { return std::optional<QString>(); });
    model.chooseImage("app", "com.example.mail"); // cancelled: nothing changes
    test::runUntilIdle();
    // Named by its identifier: the workspace does not know it.
    EXPECT_EQ(keys(model.knownAppRows()), (QStringList { "com.example.paint", "com.apple.finder" }));
    EXPECT_EQ(keys(model.otherAppRows()), (QStringList { "com.example.mail", "com.example.notes", "com.example.terminal" }));
    const QVariantMap paint = model.knownAppRows()[0].toMap();
    EXPECT_EQ(paint.value("overrideLine").toString(), QStringLiteral("Override: red.png"));
    EXPECT_TRUE(paint.value("hasOverride").toBool());
    EXPECT_FALSE(PalvoPreferences::shared().appIconOverride("com.example.mail"));

    // A launch lists the app in Overrides at once and, after the scan it starts, no longer in Other Apps.
    desktop->launch("com.example.notes");
    test::runUntilIdle();
    EXPECT_TRUE(keys(model.knownAppRows()).contains("com.example.notes"));
    EXPECT_FALSE(keys(model.otherAppRows()).contains("com.example.notes"));
}

TEST(OtherAppsEmptyText, NamesTheFoldersThatWereScanned)
{
    // The folders are joined in the order given, so the message names the places that were really
    // searched and not a fixed path.
    EXPECT_EQ(otherAppsEmptyText({ "/usr/share/applications", "/home/u/.local/share/applications" }),
        QStringLiteral("No other apps found in /usr/share/applications, /home/u/.local/share/applications."));
}

} // namespace
