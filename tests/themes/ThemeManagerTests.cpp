#include "themes/ThemeManager.h"

#include "foundation/UserDefaults.h"
#include "tests/settings_store/SettingsTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace palvo {
namespace {

using test::writeFile;

QString themeFolder(const QString& name) { return QDir(ThemeManager::userThemesDirectory()).filePath(name); }

void writeTheme(const QString& folderName, const QString& id)
{
    writeFile(QDir(themeFolder(folderName)).filePath("theme.json"),
        QStringLiteral(R"({"schemaVersion":7,"id":"%1","name":"N","appearance":{}})").arg(id).toUtf8());
}

TEST(ThemeManager, ScansFoldersByManifestIDAndSkipsWhatItCannotRead)
{
    writeTheme("Folder Name", "ocean");
    writeTheme(".hidden", "hidden");
    writeFile(QDir(themeFolder("broken")).filePath("theme.json"), "{\"id\":\"broken\"}");
    writeFile(themeFolder("not-a-folder"), "x");
    auto& manager = ThemeManager::shared();
    const auto& themes = manager.installedThemes();
    ASSERT_EQ(themes.size(), 1u);
    EXPECT_EQ(themes.begin()->first, QStringLiteral("ocean"));
    EXPECT_EQ(themes.begin()->second.folderPath(), themeFolder("Folder Name"));
    EXPECT_FALSE(themes.begin()->second.isBundled);
}

TEST(ThemeManager, ActivationIsRememberedAndAStaleIDIsDropped)
{
    writeTheme("ocean", "ocean");
    auto& manager = ThemeManager::shared();
    manager.activateTheme(QStringLiteral("unknown"));
    EXPECT_EQ(manager.activeThemeID(), std::nullopt);
    manager.activateTheme(QStringLiteral("ocean"));
    EXPECT_EQ(manager.activeTheme()->id, QStringLiteral("ocean"));
    EXPECT_EQ(UserDefaults::standard().string("palvo.activeThemeID"), QStringLiteral("ocean"));

    QDir(themeFolder("ocean")).removeRecursively();
    manager.reloadThemes();
    EXPECT_EQ(manager.activeThemeID(), std::nullopt);
    EXPECT_FALSE(UserDefaults::standard().objectExists("palvo.activeThemeID"));
}

TEST(ThemeManager, TheActiveThemeIsATrackedRead)
{
    writeTheme("ocean", "ocean");
    auto& manager = ThemeManager::shared();
    test::ChangeCounter observed([&] { (void)manager.activeTheme(); });
    manager.activateTheme(QStringLiteral("ocean"));
    test::runUntilIdle();
    EXPECT_EQ(observed.count(), 1);
    // A rescan that finds the same themes tells nobody.
    manager.reloadThemes();
    EXPECT_EQ(observed.count(), 1);
    writeTheme("sand", "sand");
    manager.reloadThemes();
    test::runUntilIdle();
    EXPECT_EQ(observed.count(), 2);
    manager.deactivateTheme();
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
    QFile::link(test::temporaryFolder(), QDir(folder).filePath("escape"));
    auto& manager = ThemeManager::shared();
    EXPECT_EQ(manager.assetURL(QStringLiteral("assets/a.png")), std::nullopt) << "no theme is active";
    manager.activateTheme(QStringLiteral("ocean"));

    const QUrl inside = QUrl::fromLocalFile(QDir(folder).filePath("assets/a.png"));
    struct Case {
        std::optional<QString> path;
        std::optional<QUrl> expected;
    };
    const Case cases[] = {
        { QStringLiteral("assets/a.png"), inside },
        { QStringLiteral("/assets/a.png"), inside },
        { QStringLiteral("assets/../assets/a.png"), inside },
        { QStringLiteral("assets/missing.png"), std::nullopt },
        { QStringLiteral("../outside.png"), std::nullopt },
        { QStringLiteral("../../../outside.png"), std::nullopt },
        { QStringLiteral("assets/link.png"), std::nullopt },
        { QStringLiteral("escape/outside.png"), std::nullopt },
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
    writeFile(QDir(assets).filePath("com.example.App.jpg"));
    writeFile(QDir(assets).filePath("com.example.App.jpeg"));
    writeFile(QDir(assets).filePath("x.png"));
    writeFile(QDir(assets).filePath("x.jpg"));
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
