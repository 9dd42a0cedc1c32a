/*
 * Checks how the theme manager finds themes on disk, activates, remembers and deletes them, and
 * resolves the images they name. Most tests write theme folders into the test's temporary world
 * and then ask for ThemeManager::shared(). The shared instance is dropped between tests, so the
 * first call makes a new manager, which reads the folders and the stored id; later changes on disk
 * need reloadThemes(). The active id lives both in the manager and in the user defaults under
 * palvo.activeThemeID, and the tests check that the two change together.
 */
#include "themes/ThemeManager.h"

#include "foundation/UserDefaults.h"
#include "themes/ThemeErrors.h"
#include "tests/settings_store/SettingsTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace palvo {
namespace {

using test::writeFile;

// Takes the folder's name, which need not be the id in the manifest: tests use different ones to
// show which of them counts.
QString themeFolder(const QString& name) { return QDir(ThemeManager::userThemesDirectory()).filePath(name); }

// Writes a small manifest that loads, with an empty appearance. Its schemaVersion is 7 where
// writeManifest below writes 1, and both are accepted.
void writeTheme(const QString& folderName, const QString& id)
{
    writeFile(QDir(themeFolder(folderName)).filePath("theme.json"),
        QStringLiteral(R"({"schemaVersion":7,"id":"%1","name":"N","appearance":{}})").arg(id).toUtf8());
}

TEST(ThemeManager, ScansFoldersByManifestIDAndSkipsWhatItCannotRead)
{
    writeTheme("Folder Name", "ocean");
    // The manifest in here is sound, so it is the folder's leading dot that keeps the theme out.
    writeTheme(".hidden", "hidden");
    // Valid JSON, but with nothing except an id, which is not enough for a manifest.
    writeFile(QDir(themeFolder("broken")).filePath("theme.json"), "{\"id\":\"broken\"}");
    writeFile(themeFolder("not-a-folder"), "x");
    auto& manager = ThemeManager::shared();
    const auto& themes = manager.installedThemes();
    ASSERT_EQ(themes.size(), 1u);
    // The key is the manifest's id, while folderPath() keeps the folder's own name.
    EXPECT_EQ(themes.begin()->first, QStringLiteral("ocean"));
    EXPECT_EQ(themes.begin()->second.folderPath(), themeFolder("Folder Name"));
    EXPECT_FALSE(themes.begin()->second.isBundled);
}

TEST(ThemeManager, ActivationIsRememberedAndAStaleIDIsDropped)
{
    writeTheme("ocean", "ocean");
    auto& manager = ThemeManager::shared();
    // An id that is not installed is ignored: nothing becomes active and nothing is thrown.
    manager.activateTheme(QStringLiteral("unknown"));
    EXPECT_EQ(manager.activeThemeID(), std::nullopt);
    manager.activateTheme(QStringLiteral("ocean"));
    EXPECT_EQ(manager.activeTheme()->id, QStringLiteral("ocean"));
    EXPECT_EQ(UserDefaults::standard().string("palvo.activeThemeID"), QStringLiteral("ocean"));

    // Removing the folder alone changes nothing in the manager. The rescan finds the active id
    // gone and clears it in memory and in the defaults, so that the next launch does not look for
    // it.
    QDir(themeFolder("ocean")).removeRecursively();
    manager.reloadThemes();
    EXPECT_EQ(manager.activeThemeID(), std::nullopt);
    EXPECT_FALSE(UserDefaults::standard().objectExists("palvo.activeThemeID"));
}

TEST(ThemeManager, TheActiveThemeIsATrackedRead)
{
    writeTheme("ocean", "ocean");
    auto& manager = ThemeManager::shared();
    // Counts the changes to what the closure reads, here the active theme, beginning at 0.
    test::ChangeCounter observed([&] { (void)manager.activeTheme(); });
    manager.activateTheme(QStringLiteral("ocean"));
    test::runUntilIdle();
    EXPECT_EQ(observed.count(), 1);
    // A rescan that finds the same themes tells nobody.
    manager.reloadThemes();
    EXPECT_EQ(observed.count(), 1);
    // Another theme is installed while the active one stays the same. Observers of the active
    // theme are told even so, because the set of installed themes has changed.
    writeTheme("sand", "sand");
    manager.reloadThemes();
    test::runUntilIdle();
    EXPECT_EQ(observed.count(), 2);
    manager.deactivateTheme();
    // Read without running the loop first, so the change has to be reported during the call
    // itself.
    EXPECT_EQ(observed.count(), 3);
    EXPECT_EQ(manager.activeTheme(), nullptr);
}

// A theme is outside input: its paths resolve only to existing files inside its folder.
TEST(ThemeManager, AssetPathsStayInsideTheThemeFolder)
{
    writeTheme("ocean", "ocean");
    const QString folder = themeFolder("ocean");
    writeFile(QDir(folder).filePath("assets/a.png"));
    const QString outside = writeFile(test::temporaryPath("outside.png"));
    QFile::link(outside, QDir(folder).filePath("assets/link.png"));
    // A link to a folder, unlike the one above to a file: the path escape/outside.png has no `..`
    // in it and names a file that exists, yet leads out of the theme.
    QFile::link(test::temporaryFolder(), QDir(folder).filePath("escape"));
    // A pipe exists inside the theme but is not a regular file, and opening it to read would hang.
    test::makeNamedPipe(QDir(folder).filePath("assets/pipe.png"));
    auto& manager = ThemeManager::shared();
    EXPECT_EQ(manager.assetURL(QStringLiteral("assets/a.png")), std::nullopt) << "no theme is active";
    manager.activateTheme(QStringLiteral("ocean"));

    const QUrl inside = QUrl::fromLocalFile(QDir(folder).filePath("assets/a.png"));
    struct Case {
        std::optional<QString> path;
        std::optional<QUrl> expected;
    };
    // A leading slash counts from the theme's folder, and `..` is accepted as long as the result
    // stays inside. Missing files, paths that climb out, links that lead out, a pipe, a folder, an
    // empty path and no path at all give no URL.
    const Case cases[] = {
        { QStringLiteral("assets/a.png"), inside },
        { QStringLiteral("/assets/a.png"), inside },
        { QStringLiteral("assets/../assets/a.png"), inside },
        { QStringLiteral("assets/missing.png"), std::nullopt },
        { QStringLiteral("../outside.png"), std::nullopt },
        { QStringLiteral("../../../outside.png"), std::nullopt },
        { QStringLiteral("assets/link.png"), std::nullopt },
        { QStringLiteral("escape/outside.png"), std::nullopt },
        { QStringLiteral("assets/pipe.png"), std::nullopt },
        { QStringLiteral("assets"), std::nullopt },
        { QString(), std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager.assetURL(c.path), c.expected) << c.path.value_or("<none>").toStdString();
}

TEST(ThemeManager, NamedAssetsPreferPngThenJpgThenJpeg)
{
    writeTheme("ocean", "ocean");
    const QString assets = QDir(themeFolder("ocean")).filePath("assets");
    // No png for this name, so the choice is between jpg and jpeg; for x below it is between png
    // and jpg. The dots in the name are part of it, and the extension is added after the last one.
    writeFile(QDir(assets).filePath("com.example.App.jpg"));
    writeFile(QDir(assets).filePath("com.example.App.jpeg"));
    writeFile(QDir(assets).filePath("x.png"));
    writeFile(QDir(assets).filePath("x.jpg"));
    // A picture outside the theme, for the name with `..` in it that must find nothing.
    writeFile(test::temporaryPath("secret.png"));
    auto& manager = ThemeManager::shared();
    manager.activateTheme(QStringLiteral("ocean"));
    EXPECT_EQ(manager.namedAssetURL("x"), QUrl::fromLocalFile(QDir(assets).filePath("x.png")));
    EXPECT_EQ(manager.namedAssetURL("com.example.App"), QUrl::fromLocalFile(QDir(assets).filePath("com.example.App.jpg")));
    EXPECT_EQ(manager.namedAssetURL("com.missing"), std::nullopt);
    EXPECT_EQ(manager.namedAssetURL(""), std::nullopt);
    EXPECT_EQ(manager.namedAssetURL("../../../secret"), std::nullopt);
}

} // namespace
} // namespace palvo

namespace palvo {
namespace {

// Lies in the test's temporary folder and stays absent until a test writes a theme into it.
QString builtInFolder() { return test::temporaryPath("BuiltIn"); }

// Takes a whole path, so it serves both the built-in and the user's folder. The name tells two
// copies of one id apart.
void writeManifest(const QString& folder, const QString& id, const QString& name = QStringLiteral("N"))
{
    test::writeFile(QDir(folder).filePath("theme.json"),
        QStringLiteral(R"({"schemaVersion":1,"id":"%1","name":"%2","appearance":{}})").arg(id, name).toUtf8());
}

// A manager that also sees the built-in fixture folder.
ThemeManager& managerWithBuiltIns()
{
    auto& manager = ThemeManager::shared();
    manager.setBuiltInThemesDirectory(builtInFolder());
    // The directory has to be set before this scan for the built-in themes to be in it. Tests
    // write their themes before they call this function.
    manager.reloadThemes();
    return manager;
}

TEST(ThemeManagerFolders, AUserThemeHidesTheBuiltInOneOfItsIDAndDeletingItRestoresIt)
{
    writeManifest(QDir(builtInFolder()).filePath("harbor"), "harbor", "Built-in");
    writeManifest(QDir(builtInFolder()).filePath("only-built-in"), "only");
    writeManifest(themeFolder("my-harbor"), "harbor", "Mine");
    auto& manager = managerWithBuiltIns();

    // Three manifests but two ids: both copies of harbor share one entry, and the user's copy wins
    // it.
    ASSERT_EQ(manager.installedThemes().size(), 2u);
    const InstalledTheme& harbor = manager.installedThemes().at("harbor");
    EXPECT_EQ(harbor.manifest->name, QStringLiteral("Mine"));
    EXPECT_FALSE(harbor.isBundled);
    EXPECT_TRUE(manager.installedThemes().at("only").isBundled);

    manager.activateTheme("harbor");
    // Deletes by id and finds the folder, my-harbor, itself. The list is brought up to date within
    // the call, without a reload by the test.
    manager.deleteTheme("harbor");
    EXPECT_FALSE(QFileInfo::exists(themeFolder("my-harbor")));
    // Looked up afresh: the deletion has changed the map, so the reference taken before it can no
    // longer be relied on.
    const InstalledTheme& restored = manager.installedThemes().at("harbor");
    EXPECT_EQ(restored.manifest->name, QStringLiteral("Built-in"));
    EXPECT_TRUE(restored.isBundled);
    // The id stays active: the built-in theme of that id takes the user copy's place.
    EXPECT_EQ(manager.activeTheme()->name, QStringLiteral("Built-in"));
    EXPECT_EQ(UserDefaults::standard().string("palvo.activeThemeID"), QStringLiteral("harbor"));

    // Built-in themes and unknown ids are left alone.
    manager.deleteTheme("harbor");
    // By now harbor means the built-in theme, so the call above must not touch the files that ship
    // with the program. Neither call throws.
    manager.deleteTheme("nothing");
    EXPECT_TRUE(QFileInfo::exists(QDir(builtInFolder()).filePath("harbor/theme.json")));
    EXPECT_EQ(manager.installedThemes().size(), 2u);
}

TEST(ThemeManagerFolders, DeletingTheLastCopyOfTheActiveThemeDeactivatesIt)
{
    writeManifest(themeFolder("sand"), "sand");
    auto& manager = ThemeManager::shared();
    manager.reloadThemes();
    manager.activateTheme("sand");
    manager.deleteTheme("sand");
    // With no built-in copy to take over, the theme leaves the list, and the active id goes from
    // the manager and from the defaults.
    EXPECT_TRUE(manager.installedThemes().empty());
    EXPECT_EQ(manager.activeThemeID(), std::nullopt);
    EXPECT_FALSE(UserDefaults::standard().objectExists("palvo.activeThemeID"));
    // Nothing of the deleted theme is left behind, not even hidden.
    EXPECT_TRUE(QDir(ThemeManager::userThemesDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(ThemeManagerFolders, AFailedDeleteReportsTheErrorAndChangesNothing)
{
    writeManifest(themeFolder("sand"), "sand");
    auto& manager = ThemeManager::shared();
    manager.reloadThemes();
    manager.activateTheme("sand");
    // The folder went away behind the manager's back: removing it cannot succeed.
    QDir(themeFolder("sand")).removeRecursively();
    // The error comes before any change of state: the theme stays listed and active although its
    // folder is gone. Only a later rescan would drop it.
    EXPECT_THROW(manager.deleteTheme("sand"), ThemeFileError);
    EXPECT_TRUE(manager.installedThemes().contains("sand"));
    EXPECT_EQ(manager.activeThemeID(), QStringLiteral("sand"));
}

TEST(ThemeManagerFolders, LinksAndFilesThatAreNoManifestsAreSkipped)
{
    writeManifest(test::temporaryPath("elsewhere"), "linked");
    QFile::link(test::temporaryPath("elsewhere"), themeFolder("linked"));
    test::writeFile(test::temporaryPath("manifest.json"), R"({"schemaVersion":1,"id":"viaLink","name":"N","appearance":{}})");
    QDir().mkpath(themeFolder("link-manifest"));
    // The manifest behind this link is sound and its folder is a real one, so it is the link
    // itself that is refused.
    QFile::link(test::temporaryPath("manifest.json"), QDir(themeFolder("link-manifest")).filePath("theme.json"));
    // Here theme.json is a folder: the name alone does not make a manifest.
    QDir().mkpath(QDir(themeFolder("folder-manifest")).filePath("theme.json"));
    test::writeFile(QDir(themeFolder("not-json")).filePath("theme.json"), "\x89PNG");
    // The one sound theme shows that the scan did run and went on past the others.
    writeManifest(themeFolder("plain"), "plain");

    auto& manager = ThemeManager::shared();
    manager.reloadThemes();
    ASSERT_EQ(manager.installedThemes().size(), 1u);
    EXPECT_TRUE(manager.installedThemes().contains("plain"));
}

TEST(ThemeManagerFolders, AStoredIDThatIsNotInstalledIsDroppedAtLaunch)
{
    // Stored before the first call of shared(), because the manager takes up the stored id when it
    // is made.
    UserDefaults::standard().set("palvo.activeThemeID", QStringLiteral("ghost"));
    auto& manager = ThemeManager::shared();
    EXPECT_EQ(manager.activeThemeID(), std::nullopt);
    EXPECT_FALSE(UserDefaults::standard().objectExists("palvo.activeThemeID"));
}

TEST(ThemeManagerFolders, AStoredIDOfAnInstalledThemeIsActiveAtLaunch)
{
    writeManifest(themeFolder("sand"), "sand");
    UserDefaults::standard().set("palvo.activeThemeID", QStringLiteral("sand"));
    // Neither activateTheme nor reloadThemes is called: the stored id and the folder on disk are
    // enough.
    EXPECT_EQ(ThemeManager::shared().activeTheme()->id, QStringLiteral("sand"));
}

TEST(ThemeManagerFolders, CoverImagesAreFoundInOrderAndOnlyInsideTheTheme)
{
    struct Case {
        const char* name;
        QStringList files;
        bool linkOutside;
        const char* expected;
    };
    // Where two files compete, the preferred one is listed last, so being written first cannot
    // decide. In the case "none" the names are nearly right: cover.png has another base name, and
    // the other file lies in assets instead of the theme's top folder.
    const Case cases[] = {
        { "png before jpg", { "cover_image.jpg", "cover_image.png" }, false, "cover_image.png" },
        { "jpg before jpeg", { "cover_image.jpeg", "cover_image.jpg" }, false, "cover_image.jpg" },
        { "jpeg alone", { "cover_image.jpeg" }, false, "cover_image.jpeg" },
        { "none", { "cover.png", "assets/cover_image.png" }, false, nullptr },
        { "a link out of the theme", {}, true, nullptr },
    };
    const QString outside = test::writeFile(test::temporaryPath("secret.png"));
    int n = 0;
    for (const auto& c : cases) {
        // A folder for each case, so that the files of one cannot answer for the next.
        const QString folder = test::temporaryPath(QStringLiteral("cover%1").arg(n++));
        QDir().mkpath(folder);
        for (const QString& file : c.files)
            test::writeFile(QDir(folder).filePath(file));
        if (c.linkOutside)
            QFile::link(outside, QDir(folder).filePath("cover_image.png"));
        // Built by hand without a manifest or a manager: the cover is looked up from the folder
        // alone.
        const InstalledTheme theme { nullptr, QUrl::fromLocalFile(folder), false };
        const std::optional<QUrl> expected
            = c.expected ? std::optional(QUrl::fromLocalFile(QDir(folder).filePath(c.expected))) : std::nullopt;
        EXPECT_EQ(theme.coverImageURL(), expected) << c.name;
    }
}

TEST(ThemeManagerFolders, AppIconIdentifiersAreTheDottedImageNamesOfTheActiveTheme)
{
    writeTheme("ocean", "ocean");
    const QString assets = QDir(themeFolder("ocean")).filePath("assets");
    // The extension counts whatever its case and is cut off: com.example.App remains.
    test::writeFile(QDir(assets).filePath("com.example.App.PNG"));
    test::writeFile(QDir(assets).filePath("org.example.Viewer.jpeg"));
    // An image, but its name has no dot once the extension is off, so it is not taken for an app's
    // identifier. The three files after it have dotted names and fail for other reasons: not an
    // image, hidden, and a link out of the theme.
    test::writeFile(QDir(assets).filePath("background.png"));
    test::writeFile(QDir(assets).filePath("com.example.Notes.txt"));
    test::writeFile(QDir(assets).filePath(".hidden.App.png"));
    QFile::link(test::writeFile(test::temporaryPath("x.png")), QDir(assets).filePath("com.example.Linked.png"));
    auto& manager = ThemeManager::shared();
    EXPECT_TRUE(manager.activeThemeAppIconBundleIdentifiers().isEmpty()) << "no theme is active";
    manager.activateTheme("ocean");
    QStringList identifiers = manager.activeThemeAppIconBundleIdentifiers();
    // Sorted so that the check does not depend on the order in which the folder is listed.
    identifiers.sort();
    EXPECT_EQ(identifiers, (QStringList { "com.example.App", "org.example.Viewer" }));
}

TEST(ThemeManagerFolders, ActivationWritesOnlyWhenItChangesSomething)
{
    writeTheme("ocean", "ocean");
    auto& manager = ThemeManager::shared();
    manager.activateTheme("ocean");
    // A stored value that differs shows whether a second activation writes again.
    UserDefaults::standard().set("palvo.activeThemeID", QStringLiteral("marker"));
    manager.activateTheme("ocean");
    EXPECT_EQ(UserDefaults::standard().string("palvo.activeThemeID"), QStringLiteral("marker"));
    // A real deactivation removes the stored value, whatever it holds by then. The second one
    // below finds no active theme and leaves the marker alone.
    manager.deactivateTheme();
    EXPECT_FALSE(UserDefaults::standard().objectExists("palvo.activeThemeID"));
    UserDefaults::standard().set("palvo.activeThemeID", QStringLiteral("marker"));
    manager.deactivateTheme();
    EXPECT_EQ(UserDefaults::standard().string("palvo.activeThemeID"), QStringLiteral("marker"));
}

// The themes that ship with Palvo: each loads, and every image its manifest names is a
// file inside it.
TEST(BuiltInThemes, EachLoadsAndFindsTheImagesItNames)
{
    auto& manager = ThemeManager::shared();
    // The themes come from the source tree, not from the temporary folder, so this test checks the
    // files that are shipped.
    manager.setBuiltInThemesDirectory(QStringLiteral(PALVO_SOURCE_DIR "/resources/themes"));
    manager.reloadThemes();
    // Without this, a wrong directory would give an empty list and the loop would pass without
    // checking anything.
    ASSERT_GE(manager.installedThemes().size(), 2u);
    // A copy, so that activating themes inside the loop cannot disturb the map being walked.
    const auto themes = manager.installedThemes();
    for (const auto& [id, theme] : themes) {
        EXPECT_TRUE(theme.isBundled) << id.toStdString();
        EXPECT_TRUE(theme.coverImageURL().has_value()) << id.toStdString();
        // assetURL resolves against the active theme, so each one is activated before its images
        // are looked up.
        manager.activateTheme(id);
        const ThemeAppearance& a = manager.activeTheme()->appearance;
        // Collects the image paths from the parts of the appearance that the theme has. A part may
        // be missing, and a part that is there may name no image.
        std::vector<std::optional<QString>> images;
        if (a.window)
            images.push_back(a.window->backgroundImage);
        if (a.tile && a.tile->hover)
            images.push_back(a.tile->hover->backgroundImage);
        if (a.tile && a.tile->active)
            images.push_back(a.tile->active->backgroundImage);
        if (a.indicators) {
            images.push_back(a.indicators->image);
            if (a.indicators->divider)
                for (const auto& path : { a.indicators->divider->left, a.indicators->divider->right, a.indicators->divider->center })
                    images.push_back(path);
        }
        for (const auto& path : images) {
            // A path that is not set is no error in a theme, but assetURL would answer it with no
            // URL and fail the check.
            if (!path)
                continue;
            EXPECT_TRUE(manager.assetURL(path).has_value()) << id.toStdString() << " " << path->toStdString();
        }
    }
}

} // namespace
} // namespace palvo
