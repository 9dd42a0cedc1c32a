/*
 * Runs the themes pane's model against theme folders written to disk for each test. Themes come
 * from two places, the user folder and a temporary built-in folder, and ThemeManager sees changes
 * on disk only after reloadThemes(). The model turns them into rows and carries out apply, delete,
 * import and export, reporting failures as a title and a message. Changes made through the manager
 * or the preferences reach the model once the loop has run, so tests drain it before reading.
 */
#include "settings_store/PalvoPreferences.h"
#include "settings_window/ThemesPaneModel.h"
#include "tests/settings_store/SettingsTestSupport.h"
#include "themes/ThemeManager.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

class ThemesPane : public ::testing::Test {
protected:
    // The user folder is deleted and made anew, and the built-in folder is a fresh temporary one,
    // so a test sees only the themes it writes itself. The doubles are installed before the user
    // folder's path is asked for.
    void SetUp() override
    {
        system = test::installSystemDoubles();
        QDir(ThemeManager::userThemesDirectory()).removeRecursively();
        ThemeManager::shared().setBuiltInThemesDirectory(builtIn.path());
        ThemeManager::ensureUserThemesDirectory();
    }
    // The manager is shared and outlives the test, so it must let go of the temporary folder
    // before that is deleted with the fixture.
    void TearDown() override { ThemeManager::shared().setBuiltInThemesDirectory(std::nullopt); }

    // A theme folder with a manifest; `extra` adds fields after the name.
    static QString writeTheme(const QString& parent, const char* id, const char* name, const char* extra = "", const char* appearance = "{}")
    {
        // The arguments are pasted into the JSON unescaped. A non-empty extra must begin with a
        // comma, and appearance must be a complete JSON object.
        const QString folder = QDir(parent).filePath(QString::fromLatin1(id));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("theme.json")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("{\"schemaVersion\":1,\"id\":\"") + id + "\",\"name\":\"" + name + "\"" + extra + ",\"appearance\":" + appearance + "}");
        return folder;
    }
    static QString userFolder() { return ThemeManager::userThemesDirectory(); }
    // Returns void because ASSERT_TRUE leaves the function with a bare return.
    static void writeImage(const QString& path)
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path));
    }

    // Removed from disk when the fixture is destroyed, which happens after TearDown.
    QTemporaryDir builtIn;
    test::SystemDoubles system;
};

TEST_F(ThemesPane, ThemesAreListedByNameIgnoringCaseWithTheirTagsAndButtons)
{
    // Written in an order other than the expected one. The empty author also checks that a blank
    // value is accepted.
    writeTheme(userFolder(), "b", "beta", R"(,"author":"")");
    writeTheme(userFolder(), "a", "Alpha", R"(,"author":"Ann","description":"Soft")");
    writeTheme(builtIn.path(), "g", "gamma");
    ThemeManager::shared().reloadThemes();
    ThemeManager::shared().activateTheme(QStringLiteral("g"));

    ThemesPaneModel model;
    QStringList names;
    for (const ThemeRow& row : model.rows())
        names << row.name;
    EXPECT_EQ(names, (QStringList { "Alpha", "beta", "gamma" }));

    // Describes the state before apply(). The checks after it ask the model for its rows again and
    // do not use this reference.
    const ThemeRow& alpha = model.rows()[0];
    EXPECT_EQ(alpha.author, QStringLiteral("Ann"));
    EXPECT_EQ(alpha.description, QStringLiteral("Soft"));
    EXPECT_FALSE(alpha.isActive);
    EXPECT_FALSE(alpha.isBundled);
    EXPECT_TRUE(model.rows()[1].author.isEmpty());
    const ThemeRow& gamma = model.rows()[2];
    EXPECT_TRUE(gamma.isActive);
    EXPECT_TRUE(gamma.isBundled);
    EXPECT_TRUE(model.hasActiveTheme());
    EXPECT_EQ(model.activeName(), QStringLiteral("gamma"));

    // Applying another theme moves the tag at once.
    model.apply(QStringLiteral("a"));
    test::runUntilIdle();
    EXPECT_TRUE(model.rows()[0].isActive);
    EXPECT_FALSE(model.rows()[2].isActive);
    // Deactivating leaves no theme active; it does not go back to gamma, which was active earlier.
    model.deactivate();
    test::runUntilIdle();
    EXPECT_FALSE(model.hasActiveTheme());
    EXPECT_FALSE(model.rows()[0].isActive);
}

// Setting an appearance preference marks it as overridden, so three different settings count as
// three.
TEST_F(ThemesPane, TheOverrideNoticeCountsTheMarksAndClears)
{
    ThemesPaneModel model;
    EXPECT_EQ(model.overrideCount(), 0);
    auto& prefs = PalvoPreferences::shared();
    prefs.tileSpacing.set(3);
    prefs.windowCornerRadius.set(9);
    prefs.dividerOpacity.set(0.5);
    test::runUntilIdle();
    EXPECT_EQ(model.overrideCount(), 3);
    EXPECT_EQ(model.overrideNotice(), QStringLiteral("You have 3 appearance override(s)."));
    model.clearOverrides();
    // No loop run is needed here: clearOverrides() updates the count before it returns, unlike
    // changes made through the preferences.
    EXPECT_EQ(model.overrideCount(), 0);
}

TEST_F(ThemesPane, TheExportNameProposesTheDateOrACopyOfTheActiveTheme)
{
    // The date is passed in, which keeps the expected name fixed. It is used only while no theme
    // is active; otherwise the name is the active theme's with Copy added.
    EXPECT_EQ(defaultThemeExportFileName(ThemeManager::shared(), QDate(2026, 3, 5)), QStringLiteral("My Palvo Theme 2026-03-05.palvotheme"));
    writeTheme(userFolder(), "aurora", "Aurora");
    ThemeManager::shared().reloadThemes();
    ThemeManager::shared().activateTheme(QStringLiteral("aurora"));
    EXPECT_EQ(defaultThemeExportFileName(ThemeManager::shared(), QDate(2026, 3, 5)), QStringLiteral("Aurora Copy.palvotheme"));
}

TEST_F(ThemesPane, FailuresAreShownUnderTheirOwnTitle)
{
    writeTheme(userFolder(), "sand", "Sand");
    ThemeManager::shared().reloadThemes();
    ThemesPaneModel model;

    // The folder went away behind the manager's back: the deletion cannot succeed.
    QDir(QDir(userFolder()).filePath(QStringLiteral("sand"))).removeRecursively();
    // Deletion takes two steps: the request only notes the id, and confirming acts on it. The
    // pending id is cleared even when the deletion fails, so the question does not stay open.
    model.requestDeletion(QStringLiteral("sand"));
    EXPECT_EQ(model.pendingDeletion(), QStringLiteral("sand"));
    model.confirmDeletion();
    EXPECT_TRUE(model.pendingDeletion().isEmpty());
    EXPECT_EQ(model.errorTitle(), QStringLiteral("Could not delete theme"));
    EXPECT_FALSE(model.errorMessage().isEmpty());
    // Clears the message, so the one checked after the export must come from the export.
    model.dismissError();
    EXPECT_TRUE(model.errorMessage().isEmpty());

    // The target's parent folder does not exist and is not created by the export, so writing must
    // fail.
    model.exportTo(QUrl::fromLocalFile(test::temporaryPath(QStringLiteral("no-such-folder/x.palvotheme"))), QString());
    EXPECT_EQ(model.errorTitle(), QStringLiteral("Could not export theme"));
    EXPECT_FALSE(model.errorMessage().isEmpty());

    const QString bogus = test::temporaryPath(QStringLiteral("bogus.palvotheme"));
    QFile file(bogus);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a zip");
    // Closing flushes the bytes to disk before the import opens the file.
    file.close();
    // The import finishes later, and the signal comes for a failure as well, so it is what tells
    // that the error can be read.
    QSignalSpy finished(&model, &ThemesPaneModel::importFinished);
    model.importPackage(QUrl::fromLocalFile(bogus));
    test::runUntilIdle();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(model.errorTitle(), QStringLiteral("Could not import theme"));
}

// Makes a full round trip: a package is exported, imported as a user theme and then deleted.
TEST_F(ThemesPane, ExportAndDeleteWorkFromThePane)
{
    ThemesPaneModel model;
    const QString destination = test::temporaryPath(QStringLiteral("Dusk.palvotheme"));
    // Removes a leftover from an earlier run, so that the file existing afterwards proves this
    // export wrote it.
    QFile::remove(destination);
    // No theme is active, so the theme takes its name from the file, Dusk, and the author is
    // trimmed to Kim.
    model.exportTo(QUrl::fromLocalFile(destination), QStringLiteral("  Kim "));
    ASSERT_TRUE(model.errorMessage().isEmpty()) << model.errorMessage().toStdString();
    ASSERT_TRUE(QFile::exists(destination));

    QSignalSpy finished(&model, &ThemesPaneModel::importFinished);
    model.importPackage(QUrl::fromLocalFile(destination));
    test::runUntilIdle();
    ASSERT_EQ(finished.count(), 1);
    ASSERT_TRUE(model.errorMessage().isEmpty()) << model.errorMessage().toStdString();
    // Both theme folders began empty, so the single row is the imported theme.
    ASSERT_EQ(model.rows().size(), 1u);
    EXPECT_EQ(model.rows()[0].name, QStringLiteral("Dusk"));
    EXPECT_EQ(model.rows()[0].author, QStringLiteral("Kim"));

    model.requestDeletion(model.rows()[0].id);
    model.confirmDeletion();
    test::runUntilIdle();
    EXPECT_TRUE(model.rows().empty());
    EXPECT_TRUE(model.errorMessage().isEmpty());
}

// A background image counts only if its path stays within the theme's own folder; a path that
// climbs out gives a preview without an image.
TEST_F(ThemesPane, ThePreviewStaysInsideTheThemeFolder)
{
    const QString outside = test::temporaryPath(QStringLiteral("outside.png"));
    writeImage(outside);
    const QString folder = writeTheme(userFolder(), "escape", "Escape", "", R"({"window":{"backgroundImage":"../../outside.png"}})");
    // This image exists but the manifest does not name it, so it must not be used in place of the
    // rejected path.
    writeImage(QDir(folder).filePath(QStringLiteral("inside.png")));
    const QString tinted = writeTheme(userFolder(), "tinted", "Tinted", "",
        R"({"window":{"tintColor":{"r":0,"g":0,"b":1},"backgroundImage":"inside.png"}})");
    writeImage(QDir(tinted).filePath(QStringLiteral("inside.png")));
    ThemeManager::shared().reloadThemes();

    ThemesPaneModel model;
    for (const ThemeRow& row : model.rows()) {
        if (row.id == u"escape") {
            EXPECT_FALSE(row.preview.imagePath.has_value());
            EXPECT_FALSE(row.preview.tint.has_value());
        } else {
            ASSERT_TRUE(row.preview.imagePath.has_value());
            EXPECT_TRUE(row.preview.imagePath->endsWith(QStringLiteral("tinted/inside.png")));
            // Manifest colours run from 0 to 1 and are scaled to 255, so b = 1 becomes 255.
            EXPECT_EQ(row.preview.tint, QColor(0, 0, 255));
        }
    }
    // A cover wins over the background image.
    writeImage(QDir(tinted).filePath(QStringLiteral("cover_image.png")));
    ThemeManager::shared().reloadThemes();
    // Builds the rows straight from the manager after the reload, so no model has to catch up
    // first.
    for (const ThemeRow& row : themeRows(ThemeManager::shared())) {
        if (row.id == u"tinted") {
            EXPECT_TRUE(row.preview.imagePath->endsWith(QStringLiteral("cover_image.png")));
        }
    }
}

} // namespace
