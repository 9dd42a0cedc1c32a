#include "actions/ActionExecutionService.h"
#include "actions/MenuClickService.h"
#include "app/services/PermissionsService.h"
#include "platform/Platform.h"
#include "platform/sim/SimAccessibleTree.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/LinuxDesktopWords.h"
#include "tests/support/TestWorld.h"

#include "tests/actions/QtPrinting.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {
// Its own namespace: the tests of one folder are compiled as one unit.
namespace on_bus {

using Node = SimAccessibleTree::Node;
using Role = AccessibleTree::Role;

// How a toolkit shapes its menu bar: GTK makes each menu an object holding its items;
// Qt makes each entry an item that holds its menu.
enum class MenuShape { menusHoldItems, itemsHoldMenus };

// Adds the path's menus and items below the menu bar, reusing those already there. Names
// are padded as toolkits pad them, with the room of a shortcut.
void addPath(const std::shared_ptr<Node>& menuBar, const QStringList& path, MenuShape shape)
{
    std::shared_ptr<Node> parent = menuBar;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const bool last = i + 1 == path.size();
        const QString name = i == 0 ? path.at(i) : path.at(i) + QStringLiteral("      ");
        std::shared_ptr<Node> holder = parent;
        if (shape == MenuShape::itemsHoldMenus && parent != menuBar) {
            holder = parent->children.isEmpty() ? SimAccessibleTree::add(parent, Role::menu, {}) : parent->children.first();
        }
        std::shared_ptr<Node> found;
        for (const auto& child : holder->children)
            if (child->name == name)
                found = child;
        if (!found)
            found = SimAccessibleTree::add(holder, shape == MenuShape::itemsHoldMenus || last ? Role::menuItem : Role::menu, name);
        parent = found;
    }
}

CatalogActionDefinition menuClick(const QString& target, QStringList path, bool frontmost = false, bool option = false)
{
    CatalogActionDefinition action;
    action.id = "click";
    action.title = "Export PDF";
    action.kind = CatalogActionKind::menuClick;
    action.targetApp = target;
    action.path = std::move(path);
    action.requiresFrontmost = frontmost;
    action.holdOption = option;
    action.permissions = { CatalogPermissionRequirement::accessibility, CatalogPermissionRequirement::systemEventsAutomation };
    return action;
}

// A Linux desktop where TextEdit shows its menus on the accessibility bus, Safari shows a
// window without a menu bar, Finder runs off the bus and Notes is installed but not running.
class MenuClickOnBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop = SimDesktopBuilder()
                      .app("com.apple.finder", "Finder")
                      .app("com.apple.Safari", "Safari")
                      .window("Start Page")
                      .app("com.apple.TextEdit", "TextEdit")
                      .window("Untitled")
                      .installedApp("com.apple.Notes", "Notes")
                      .installedApp("com.apple.mail", "Mail")
                      .install();
        Platform::install<PrivacyPermissions>(std::make_shared<test::NobodyAsksPermissions>());
        test::installLinuxDesktopNames();
        tree = std::make_shared<SimAccessibleTree>();
        Platform::install<AccessibleTree>(tree);
        test::runUntilIdle();
        PermissionsService::shared().refreshAllStatuses();

        textEdit = tree->addApplication(*desktop->pidOf("com.apple.TextEdit"), "TextEdit");
        // A window left behind whose menu bar is not the one to click.
        auto other = SimAccessibleTree::add(textEdit, Role::window, "Inspector");
        addPath(SimAccessibleTree::add(other, Role::menuBar, {}), { "Inspect" }, MenuShape::menusHoldItems);
        auto window = SimAccessibleTree::add(textEdit, Role::window, "Untitled");
        window->active = true;
        auto filler = SimAccessibleTree::add(SimAccessibleTree::add(window, Role::other, {}), Role::other, {});
        menuBar = SimAccessibleTree::add(filler, Role::menuBar, {});
        auto safari = tree->addApplication(*desktop->pidOf("com.apple.Safari"), "Safari");
        SimAccessibleTree::add(SimAccessibleTree::add(safari, Role::window, "Start Page"), Role::other, "content");
        desktop->clearRequests();
    }

    std::optional<bool> run(const CatalogActionDefinition& action)
    {
        std::optional<bool> answer;
        ActionExecutionService::execute(action, CatalogActionContext {}, [&](bool ok) { answer = ok; });
        test::runUntilIdle();
        return answer;
    }
    QString onlyAlert() const
    {
        EXPECT_EQ(desktop->alertsShown().size(), 1);
        return desktop->alertsShown().isEmpty() ? QString() : desktop->alertsShown().first().messageText + " / " + desktop->alertsShown().first().informativeText;
    }

    std::shared_ptr<SimDesktop> desktop;
    std::shared_ptr<SimAccessibleTree> tree;
    std::shared_ptr<Node> textEdit;
    std::shared_ptr<Node> menuBar;
};

struct ClickCase {
    const char* name;
    MenuShape shape;
    QStringList path;
    bool holdOption;
    QStringList clicks;
};

class MenuClickPaths : public MenuClickOnBusTest, public ::testing::WithParamInterface<ClickCase> {};

// Every element on the way is clicked, the last included, in the active window's menu
// bar: a path of one title opens that menu. The option key has no part here.
TEST_P(MenuClickPaths, ClickEveryElementOnTheWay)
{
    const ClickCase& c = GetParam();
    addPath(menuBar, { "File", "Export", "PDF" }, c.shape);
    addPath(menuBar, { "File", "Close All" }, c.shape);
    EXPECT_EQ(run(menuClick("com.apple.TextEdit", c.path, false, c.holdOption)), true);
    EXPECT_EQ(tree->clicks, c.clicks);
    EXPECT_TRUE(desktop->alertsShown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuClickPaths,
    ::testing::Values(ClickCase { "OneTitleOpensItsMenu", MenuShape::menusHoldItems, { "File" }, false, { "File" } },
        ClickCase { "ThreeTitles", MenuShape::menusHoldItems, { "File", "Export", "PDF" }, false, { "File", "Export      ", "PDF      " } },
        ClickCase { "ItemsThatHoldTheirMenus", MenuShape::itemsHoldMenus, { "File", "Export", "PDF" }, false, { "File", "Export      ", "PDF      " } },
        ClickCase { "TheOptionKeyCountsAsOff", MenuShape::menusHoldItems, { "File", "Close All" }, true, { "File", "Close All      " } }),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    QString target;
    QStringList path;
    QString alert;
    QStringList clicks;
};

class MenuClickFailures : public MenuClickOnBusTest, public ::testing::WithParamInterface<FailureCase> {};

// Each failure says what stopped the click in this desktop's words. A title that matches
// nothing is found out before anything is clicked, so no menu stays open over the alert.
TEST_P(MenuClickFailures, SayWhatStoppedTheClick)
{
    const FailureCase& c = GetParam();
    addPath(menuBar, { "File", "Export", "PDF" }, MenuShape::menusHoldItems);
    addPath(menuBar, { "File", "Close" }, MenuShape::menusHoldItems);
    menuBar->children.first()->children.last()->clickable = false;
    EXPECT_EQ(run(menuClick(c.target, c.path)), false);
    EXPECT_EQ(onlyAlert(), c.alert);
    EXPECT_EQ(tree->clicks, c.clicks);
}

INSTANTIATE_TEST_SUITE_P(Failures, MenuClickFailures,
    ::testing::Values(FailureCase { "NoSuchMenu", "com.apple.TextEdit", { "Nope" }, "Script action failed / The menu bar of TextEdit has no menu “Nope”.", {} },
        FailureCase { "NoSuchItem", "com.apple.TextEdit", { "File", "Export", "Nope" },
            "Script action failed / The menu “Export” of TextEdit has no item “Nope”.", {} },
        FailureCase { "OnlyTheActiveWindowsMenuBar", "com.apple.TextEdit", { "Inspect" },
            "Script action failed / The menu bar of TextEdit has no menu “Inspect”.", {} },
        FailureCase { "ADimmedItem", "com.apple.TextEdit", { "File", "Close" }, "Script action failed / TextEdit didn't let Palvo click “Close”.", { "File" } },
        FailureCase { "NoMenuBar", "com.apple.Safari", { "File" }, "Script action failed / Safari has no menu bar.", {} },
        FailureCase { "OffTheBus", "com.apple.finder", { "File" },
            "Script action failed / Finder shows no menus on the accessibility bus. Start it again now that assistive technologies are on.", {} },
        FailureCase { "NotRunning", "com.apple.Notes", { "File" }, "Script action failed / Notes isn't running.", {} },
        FailureCase { "NotInstalled", "com.example.Nothing", { "File" },
            "Menu action unavailable / Palvo couldn't find a running process for com.example.Nothing to perform export pdf.", {} }),
    [](const auto& info) { return std::string(info.param.name); });

// With assistive technologies off, or no bus at all, the permission alert says how to
// turn them on and offers the desktop's settings; nothing is clicked.
TEST_F(MenuClickOnBusTest, WithoutTheBusThePermissionAlertSaysHowToTurnItOn)
{
    addPath(menuBar, { "File" }, MenuShape::menusHoldItems);
    const std::pair<AccessibleTree::BusState, QString> cases[] = {
        { AccessibleTree::BusState::off,
            "Accessibility is required / Turn on assistive technologies in Settings so Palvo can perform export pdf. Where the settings have no such "
            "switch, run “gsettings set org.gnome.desktop.interface toolkit-accessibility true”. Applications that were already running show their "
            "menus once they are started again." },
        { AccessibleTree::BusState::missing,
            "Accessibility is required / Palvo clicks other applications' menus through the accessibility bus, which this session does not run. "
            "Install the desktop's accessibility services (at-spi2-core) and log in again so Palvo can perform export pdf." },
    };
    for (const auto& [state, alert] : cases) {
        const qsizetype shown = desktop->alertsShown().size();
        tree->state = state;
        desktop->answerNextAlert(0);
        EXPECT_EQ(run(menuClick("com.apple.TextEdit", { "File" })), false);
        ASSERT_EQ(desktop->alertsShown().size(), shown + 1);
        const Alert& last = desktop->alertsShown().last();
        EXPECT_EQ(last.messageText + " / " + last.informativeText, alert);
        EXPECT_EQ(last.buttons, (QStringList { "Open Settings", "Cancel" }));
        EXPECT_TRUE(tree->clicks.isEmpty());
    }
    EXPECT_EQ(desktop->requests().count(QStringLiteral("openURL ") + PermissionsService::privacyPaneURL(Permission::accessibility).toString()), 2);
}

// A menu that fills itself as it opens is clicked open to find the item in it.
TEST_F(MenuClickOnBusTest, AMenuFilledWhenItOpensIsOpenedToLookInside)
{
    auto file = SimAccessibleTree::add(menuBar, Role::menu, "File");
    auto later = std::make_shared<Node>();
    later->role = Role::menuItem;
    later->name = "Export";
    file->shownWhenClicked = { later };
    EXPECT_EQ(run(menuClick("com.apple.TextEdit", { "File", "Export" })), true);
    EXPECT_EQ(tree->clicks, (QStringList { "File", "Export" }));
}

// An application launched for the click is waited for until its menu bar shows on the
// bus, and one that never shows it fails once the wait is over; one that already ran
// is not waited for.
TEST_F(MenuClickOnBusTest, ALaunchedApplicationIsWaitedForUntilItsMenuBarShows)
{
    std::optional<bool> answer;
    const auto click = [&](const QString& target, const QStringList& path) {
        answer.reset();
        ActionExecutionService::execute(menuClick(target, path, true), CatalogActionContext {}, [&](bool ok) { answer = ok; });
        test::runUntilIdle();
    };
    const auto advance = [](double seconds) {
        test::advance(seconds);
        test::runUntilIdle();
    };
    click("com.apple.Notes", { "File", "New Note" });
    ASSERT_TRUE(desktop->pidOf("com.apple.Notes").has_value());
    advance(MenuClickService::activationWaitSeconds + 4 * MenuClickService::launchPollSeconds);
    EXPECT_FALSE(answer.has_value());
    auto notes = tree->addApplication(*desktop->pidOf("com.apple.Notes"), "Notes");
    addPath(SimAccessibleTree::add(SimAccessibleTree::add(notes, Role::window, "Notes"), Role::menuBar, {}), { "File", "New Note" },
        MenuShape::menusHoldItems);
    advance(MenuClickService::launchPollSeconds);
    EXPECT_EQ(answer, true);
    EXPECT_EQ(tree->clicks, (QStringList { "File", "New Note      " }));

    click("com.apple.mail", { "File" });
    advance(MenuClickService::activationWaitSeconds + MenuClickService::launchWaitSeconds - MenuClickService::launchPollSeconds);
    EXPECT_FALSE(answer.has_value());
    advance(2 * MenuClickService::launchPollSeconds);
    EXPECT_EQ(answer, false);
    EXPECT_EQ(onlyAlert(), "Script action failed / Mail shows no menus on the accessibility bus. Start it again now that assistive technologies are on.");

    click("com.apple.Safari", { "File" });
    advance(MenuClickService::activationWaitSeconds);
    EXPECT_EQ(answer, false);
    EXPECT_EQ(desktop->alertsShown().last().informativeText, "Safari has no menu bar.");
}

} // namespace on_bus
} // namespace
