/*
 * Drives the action catalog's settings view model with catalogs built from JSON and checks the
 * rows, diagnostics and texts it offers. The fixture sets up the system doubles and the desktop; a
 * test that needs a catalog installs it before it creates the model, so the model finds it from
 * the start. A reload is only requested by the call, and its effect is checked after runUntilIdle.
 */
#include "actions/MenuCatalogService.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_window/ActionCatalogSettingsViewModel.h"
#include "tests/actions/CatalogFixtures.h"
#include "tests/settings_store/SettingsTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

class ActionCatalogPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        installSystemDoubles();
        desktop = SimDesktopBuilder().install();
    }
    std::shared_ptr<SimDesktop> desktop;
    const QJsonArray app { "app" };
};

// Reads one key from each row as text. A row without the key gives an empty string and is not
// skipped, so results stay aligned with the rows.
QStringList field(const QVariantList& rows, const char* key)
{
    QStringList result;
    for (const QVariant& row : rows)
        result << row.toMap().value(QString::fromLatin1(key)).toString();
    return result;
}

TEST_F(ActionCatalogPane, PackagesAndMenusAreListedAsTheCatalogHoldsThem)
{
    // This package is named "b" but comes first in the document, and the expected rows keep that
    // order, which shows that they are not sorted by id.
    QJsonObject described = catalogPackage("b", { builtinAction("hide", "hideApp", app), builtinAction("quit", "quitApp", app) });
    described.insert("description", "Everyday actions.");
    // A rejected action still counts for its package.
    const QJsonObject plain = catalogPackage("a", { catalogAction("broken", "builtin", app) });
    installCatalog(actionsDocument({ described, plain }),
        menusDocument({ menuDefinition("app", { actionItem("hide"), dividerItem(), submenuItem("More", { actionItem("quit", { { "title", "Quit Now" } }) }) }) }));

    ActionCatalogSettingsViewModel model;
    EXPECT_EQ(field(model.packages(), "id"), (QStringList { "b", "a" }));
    EXPECT_EQ(field(model.packages(), "byline"), (QStringList { "by Tester \u2022 2 actions \u2022 Reviewed", "by Tester \u2022 1 actions \u2022 Reviewed" }));
    EXPECT_EQ(field(model.packages(), "description"), (QStringList { "Everyday actions.", "" }));
    // Three menus are listed although the document defines one. The last of them has no definition
    // and says so in its single line.
    ASSERT_EQ(model.menus().size(), 3);
    // A divider becomes a line of three dashes, a submenu gets an arrow, and its items follow
    // indented by four spaces. The title given in the menu, "Quit Now", is shown in place of the
    // action's own.
    EXPECT_EQ(model.menus()[0].toMap().value("lines").toStringList(), (QStringList { "hide", "\u2014\u2014\u2014", "More \u25B8", "    Quit Now" }));
    EXPECT_EQ(model.menus()[2].toMap().value("lines").toStringList(), (QStringList { "No catalog menu: Palvo's own menu is used." }));
    ASSERT_FALSE(model.diagnostics().isEmpty());
    EXPECT_TRUE(model.diagnostics().join("\n").contains("broken"));
}

TEST_F(ActionCatalogPane, AFailedLoadShowsNoPackagesAndOneDiagnosticAndReloadFollowsTheFiles)
{
    // The null value stands for a missing menus document. The load then fails as a whole, so the
    // valid package p is not listed either.
    MenuCatalogService& catalog = installCatalog(actionsDocument({ catalogPackage("p", { builtinAction("hide", "hideApp", app) }) }), QJsonValue());
    ActionCatalogSettingsViewModel model;
    EXPECT_TRUE(model.packages().isEmpty());
    ASSERT_EQ(model.diagnostics().size(), 1);
    EXPECT_TRUE(model.diagnostics()[0].startsWith("Failed to load menu catalog: "));

    // The missing document appears; a reload (twice) shows the package and clears the line.
    writeFile(temporaryFolder() + "/catalog/MenuCatalog/menus.json", QJsonDocument(menusDocument({ menuDefinition("app", { actionItem("hide") }) })).toJson());
    // The spy has to exist before the reload or it would miss the signal. At least one signal is
    // expected, not two, so both requests may be answered by a single change.
    QSignalSpy changed(&model, &ActionCatalogSettingsViewModel::catalogChanged);
    model.reloadCatalog();
    model.reloadCatalog();
    runUntilIdle();
    EXPECT_GE(changed.count(), 1) << catalog.diagnostics().get().join("\n").toStdString();
    EXPECT_EQ(field(model.packages(), "id"), (QStringList { "p" }));
    EXPECT_TRUE(model.diagnostics().isEmpty());
    (void)catalog;
}

TEST_F(ActionCatalogPane, TheAboutTextPromisesOnlyWhatTheCatalogCanHold)
{
    ActionCatalogSettingsViewModel model;
    // Joined into one text so that the checks cover every paragraph, wherever a word stands.
    const QString about = model.aboutTexts().join(" ");
    EXPECT_FALSE(about.contains("Launchpad"));
    EXPECT_FALSE(about.contains("divider"));
    EXPECT_TRUE(about.contains("Apps, folders, and the Trash"));
}

} // namespace
