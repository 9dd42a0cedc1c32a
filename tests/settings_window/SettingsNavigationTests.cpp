/*
 * Checks how the settings window finds and remembers its panes, from the catalogue of sections up
 * to the root view model. SettingsNavigation keeps a list of visited panes with a current index.
 * SettingsNavigator is a shared place where other code leaves the id of a pane to open; the root
 * view model, once on screen, selects that pane and clears the request. Ids are matched exactly
 * throughout, and an unknown one changes no selection. The navigator outlives the models, so the
 * tests set the request they depend on themselves.
 */
#include "settings_store/SettingsNavigator.h"
#include "settings_window/SettingsNavigation.h"
#include "settings_window/SettingsPane.h"
#include "settings_window/SettingsRootViewModel.h"
#include "tests/settings_store/SettingsTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>

using namespace palvo;

namespace {

using P = SettingsPane;

// Keeps order and repetitions, so one comparison with a written list checks both.
QStringList raw(const std::vector<SettingsPane>& panes)
{
    QStringList result;
    for (SettingsPane pane : panes)
        result << rawValue(pane);
    return result;
}

TEST(SettingsCatalogue, SectionsHoldEveryPaneOnceInSidebarOrder)
{
    struct Section {
        const char* id;
        const char* title;
        QStringList panes;
    };
    // The order counts, for the sections as well as for the panes within them. Together the lists
    // hold 1 + 8 + 7 + 5 + 4 + 1 = 26 panes.
    const Section expected[] = {
        { "profiles", "Profiles", { "profiles" } },
        { "appearance", "Appearance",
            { "appearanceThemes", "appearanceGeneral", "appearanceIndicators", "appearanceTileLayout", "appearanceWindowShape",
                "appearanceWindowBackground", "appearanceWidgets", "appIcons" } },
        { "behavior", "Behavior",
            { "behaviorGeneral", "behaviorPlacement", "behaviorVisibility", "behaviorAppTileClick", "behaviorAppFolders",
                "behaviorWidgets", "hiddenApps" } },
        { "features", "Features", { "launchpad", "startMenu", "windowManagement", "actions", "externalWidgets" } },
        { "system", "System", { "behaviorLaunch", "behaviorSystemDock", "permissions", "updates" } },
        { "support", "Support", { "feedback" } },
    };
    const auto& sections = settingsSections();
    // Fatal on purpose: the loop runs to sections.size() and indexes expected with the same i, so
    // extra sections would read past its end.
    ASSERT_EQ(sections.size(), std::size(expected));
    // A multiset counts repetitions, so a pane listed in two sections shows up as 2; a plain set
    // would hide that.
    std::multiset<QString> seen;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(sections[i].id, QString::fromLatin1(expected[i].id));
        EXPECT_EQ(sections[i].title, QString::fromLatin1(expected[i].title));
        EXPECT_EQ(raw(sections[i].panes), expected[i].panes) << expected[i].id;
        for (SettingsPane pane : sections[i].panes)
            seen.insert(rawValue(pane));
    }
    // Every one of the 26 panes stands in exactly one section.
    ASSERT_EQ(allSettingsPanes().size(), 26u);
    // Goes through the catalogue and not the sections, so a pane that stands in no section is
    // caught with a count of 0.
    for (const SettingsPaneInfo& info : allSettingsPanes())
        EXPECT_EQ(seen.count(QString::fromLatin1(info.rawValue)), 1u) << info.rawValue;
}

TEST(SettingsCatalogue, PanesAreKnownByTheirExactRawValue)
{
    for (const SettingsPaneInfo& info : allSettingsPanes()) {
        EXPECT_EQ(settingsPaneFromRawValue(QString::fromLatin1(info.rawValue)), info.pane);
        EXPECT_EQ(rawValue(info.pane), QString::fromLatin1(info.rawValue));
    }
    // Neither case nor spaces are forgiven, and "behavior" is the id of a section, not of a pane.
    for (const char* other : { "Feedback", "feedback ", "", "behavior", "hidden apps" })
        EXPECT_EQ(settingsPaneFromRawValue(QString::fromLatin1(other)), std::nullopt) << other;
    // Two panes share "General" and two "Widgets": their sections tell them apart.
    EXPECT_EQ(title(P::appearanceGeneral), title(P::behaviorGeneral));
    EXPECT_EQ(title(P::appearanceWidgets), QStringLiteral("Widgets"));
    EXPECT_EQ(title(P::externalWidgets), QStringLiteral("Widget Store"));
}

TEST(SettingsCatalogue, BadgesAreColouredInTheLightAndBlackInTheDark)
{
    SettingsRootViewModel model;
    for (bool dark : { false, true }) {
        model.setDarkAppearance(dark);
        // Feedback is reached as the first pane of the last section, through the variant maps that
        // QML receives. The id is checked below because a section placed after Support would lead
        // this lookup to another pane.
        const QVariantMap feedback = model.sections().last().toMap()[QStringLiteral("panes")].toList().first().toMap();
        const QColor orange = badgeColor(BadgeColor::orange, dark);
        EXPECT_EQ(feedback[QStringLiteral("id")], QStringLiteral("feedback"));
        // The two appearances swap the roles of the colour: orange behind a white symbol in the
        // light, an orange symbol on black in the dark. The orange itself is asked for per
        // appearance.
        EXPECT_EQ(feedback[QStringLiteral("fill")].value<QColor>(), dark ? QColor(Qt::black) : orange);
        EXPECT_EQ(feedback[QStringLiteral("symbolColor")].value<QColor>(), dark ? orange : QColor(Qt::white));
    }
}

// One step of a navigation script: select a pane, or go back or forward.
struct Step {
    enum Kind { select, back, forward } kind;
    // Read for select steps alone; the default lets back and forward be written without a pane.
    SettingsPane pane = P::profiles;
};
Step sel(SettingsPane pane) { return { Step::select, pane }; }
const Step back { Step::back };
const Step forward { Step::forward };

TEST(SettingsNavigation, HistoryRecordsSelectionsAndMovesBackAndForward)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<SettingsPane> history;
        int index;
        SettingsPane selection;
    };
    const P a = P::appearanceThemes, b = P::behaviorVisibility, c = P::hiddenApps, d = P::feedback;
    // The index counts from 0, and profiles is the first entry of a new history. When a selection
    // drops forward entries, three selections give index 3, going back twice gives 1, and
    // selecting d cuts what follows index 1 and appends d at 2. Reselecting the current pane
    // returns before any cutting, so b survives in the last case.
    const Case cases[] = {
        { "fresh", {}, { P::profiles }, 0, P::profiles },
        { "three selections", { sel(a), sel(b), sel(c) }, { P::profiles, a, b, c }, 3, c },
        { "back twice", { sel(a), sel(b), sel(c), back, back }, { P::profiles, a, b, c }, 1, a },
        { "a new selection drops the forward entries", { sel(a), sel(b), sel(c), back, back, sel(d) }, { P::profiles, a, d }, 2, d },
        { "the selected pane again changes nothing", { sel(a), sel(a) }, { P::profiles, a }, 1, a },
        { "back then forward adds nothing", { sel(a), sel(b), back, forward }, { P::profiles, a, b }, 2, b },
        { "back at the first entry does nothing", { back, back }, { P::profiles }, 0, P::profiles },
        { "forward at the last entry does nothing", { sel(a), forward }, { P::profiles, a }, 1, a },
        { "returning to an earlier pane appends it", { sel(a), sel(P::profiles) }, { P::profiles, a, P::profiles }, 2, P::profiles },
        { "reselecting after back keeps forward entries", { sel(a), sel(b), back, sel(a) }, { P::profiles, a, b }, 1, a },
    };
    // Inside this loop c is the case and hides the pane constant c from above.
    for (const Case& c : cases) {
        SettingsNavigation navigation;
        for (const Step& step : c.steps) {
            if (step.kind == Step::select)
                navigation.select(step.pane);
            else if (step.kind == Step::back)
                navigation.goBack();
            else
                navigation.goForward();
        }
        EXPECT_EQ(navigation.history(), c.history) << c.name;
        EXPECT_EQ(navigation.historyIndex(), c.index) << c.name;
        EXPECT_EQ(navigation.selection(), c.selection) << c.name;
        // Both flags follow from the index: 0 has nothing before it and size - 1 has nothing after
        // it. In "back twice" the index is 1 of 4 entries, so both directions are open.
        EXPECT_EQ(navigation.canGoBack(), c.index > 0) << c.name;
        EXPECT_EQ(navigation.canGoForward(), c.index < int(c.history.size()) - 1) << c.name;
    }
}

TEST(SettingsNavigator, AnEqualRequestNotifiesNobody)
{
    SettingsNavigator& navigator = SettingsNavigator::shared();
    // The lambda reads the value through the call operator, which makes it the thing observed;
    // elsewhere the tests use peek() to look without that purpose.
    test::ChangeCounter observed([&] { navigator.pendingPaneID(); });
    navigator.pendingPaneID.set(QStringLiteral("feedback"));
    // Runs the first notification before the second set(). Without this the two could be merged
    // into one, and the count of 1 would no longer show that the equal value was ignored.
    test::runUntilIdle();
    navigator.pendingPaneID.set(QStringLiteral("feedback"));
    test::runUntilIdle();
    EXPECT_EQ(observed.count(), 1);
}

TEST(SettingsNavigator, OpensTheWindowThroughThePresenterWithThePaneLeftPending)
{
    SettingsNavigator& navigator = SettingsNavigator::shared();
    EXPECT_FALSE(navigator.showSettingsWindow(QStringLiteral("feedback"))) << "no window without a presenter";
    std::optional<QString> pendingWhenShown;
    int shown = 0;
    navigator.setPresenter([&] {
        ++shown;
        // Taken inside the presenter, because the order matters: the pane must be pending before
        // the window is shown, or a window that looks for it on opening would find nothing.
        pendingWhenShown = navigator.pendingPaneID.peek();
    });
    EXPECT_TRUE(navigator.showSettingsWindow(QStringLiteral("profiles")));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(pendingWhenShown, QStringLiteral("profiles"));
}

TEST(SettingsRootView, TakesPendingPanesOnceOnScreen)
{
    SettingsNavigator& navigator = SettingsNavigator::shared();
    // Left before the model exists, which shows that constructing the model does not consume a
    // request.
    navigator.pendingPaneID.set(QStringLiteral("feedback"));
    SettingsRootViewModel model;
    EXPECT_EQ(model.selectedPane(), QStringLiteral("profiles")) << "not on screen yet";

    model.comeOnScreen();
    EXPECT_EQ(model.selectedPane(), QStringLiteral("feedback"));
    EXPECT_EQ(navigator.pendingPaneID.peek(), std::nullopt);
    // The starting pane stays in the history, so taking a request counts as an ordinary selection
    // that can be undone with back.
    EXPECT_TRUE(model.canGoBack());

    // While open: a request is taken as the navigator changes.
    QSignalSpy changed(&model, &SettingsRootViewModel::selectionChanged);
    navigator.pendingPaneID.set(QStringLiteral("hiddenApps"));
    test::runUntilIdle();
    EXPECT_EQ(model.selectedPane(), QStringLiteral("hiddenApps"));
    EXPECT_EQ(model.navigation().history(), (std::vector<SettingsPane> { P::profiles, P::feedback, P::hiddenApps }));
    // The counter was attached after comeOnScreen(), so it covers the second request alone.
    EXPECT_EQ(changed.count(), 1);

    // The pane already shown: the request is cleared without a history entry.
    navigator.pendingPaneID.set(QStringLiteral("hiddenApps"));
    test::runUntilIdle();
    // The clearing matters even without a selection: setting an equal value notifies nobody, so a
    // request left in place would make the next one for the same pane go unnoticed.
    EXPECT_EQ(navigator.pendingPaneID.peek(), std::nullopt);
    EXPECT_EQ(model.navigation().history().size(), 3u);

    // No pane of that name: nothing changes and the request stays.
    navigator.pendingPaneID.set(QStringLiteral("Hidden Apps"));
    test::runUntilIdle();
    EXPECT_EQ(model.selectedPane(), QStringLiteral("hiddenApps"));
    EXPECT_EQ(navigator.pendingPaneID.peek(), QStringLiteral("Hidden Apps"));
    // The raw value is "hiddenApps", so the spelling with a space is not taken for it.
    EXPECT_EQ(model.navigation().history().size(), 3u);

    // Moves from index 2 to 1 of the three entries, which leaves hiddenApps ahead.
    model.goBack();
    EXPECT_EQ(model.selectedPane(), QStringLiteral("feedback"));
    EXPECT_TRUE(model.canGoForward());
    model.select(QStringLiteral("nothing"));
    EXPECT_EQ(model.selectedPane(), QStringLiteral("feedback")) << "an unknown pane is no click";
}

TEST(SettingsRootView, EachPaneIsShownByItsOwnView)
{
    struct Case {
        SettingsPane pane;
        const char* view;
    };
    // Panes of different sections can share a view: behaviorGeneral is listed under Behavior, the
    // other two under System. The view therefore follows from the pane and not from its section.
    const Case cases[] = {
        { P::behaviorGeneral, "BehaviorSettingsView.qml" },
        { P::behaviorSystemDock, "BehaviorSettingsView.qml" },
        { P::behaviorLaunch, "BehaviorSettingsView.qml" },
        { P::hiddenApps, "HiddenAppsSettingsView.qml" },
        { P::profiles, "ProfilesSettingsView.qml" },
        { P::feedback, "FeedbackSettingsView.qml" },
        { P::appIcons, "AppIconsSettingsView.qml" },
        { P::actions, "ActionCatalogSettingsView.qml" },
    };
    // Compares the end of the address alone, so the folder that holds the views may change without
    // touching this table.
    for (const Case& c : cases)
        EXPECT_TRUE(SettingsRootViewModel::paneViewSource(c.pane).toString().endsWith(QLatin1StringView(c.view))) << c.view;
}

} // namespace
