/*
 * Checks the behaviour settings panes: which rows each one holds, when controls grey out, how
 * values are formatted, snapped and stored, and what reaches the system. Tests change settings
 * through the preferences, the control functions or the view model, then read back new rows,
 * stored values or the call counters of the system doubles. Because the preferences are one shared
 * object, the counters are read just before the action under test and compared afterwards. Model
 * tests also have to run the event loop before looking for change signals.
 */
#include "app/services/SystemDockVisibilityService.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/BehaviorRows.h"
#include "settings_window/BehaviorSettingsViewModel.h"
#include "tests/settings_store/SettingsTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

using BehaviorSub = BehaviorSubsection;

// The system doubles stay reachable from the tests, which read the Dock relaunch and login item
// registration counts from them.
class BehaviorPane : public ::testing::Test {
protected:
    void SetUp() override { system = test::installSystemDoubles(); }

    static PalvoPreferences& prefs() { return PalvoPreferences::shared(); }
    // The id alone picks the row here. The result is a snapshot, so a row fetched before a write
    // keeps its old values and can be compared with one fetched after. An unknown id records a
    // failure and returns a default row.
    static BehaviorRow row(BehaviorSub subsection, const char* id)
    {
        for (const BehaviorRow& r : behaviorRows(subsection, prefs()))
            if (r.id == QLatin1StringView(id))
                return r;
        ADD_FAILURE() << "no row " << id;
        return {};
    }

    test::SystemDoubles system;
};

// Comparing whole label lists catches a missing, extra or misplaced row in one check.
TEST_F(BehaviorPane, EachPaneShowsItsRowsInOrderUnderOneSection)
{
    struct Case {
        BehaviorSub subsection;
        const char* header;
        QStringList labels;
    };
    const Case cases[] = {
        { BehaviorSub::general, "Behavior", { "Reset Behavior Settings" } },
        { BehaviorSub::placement, "", { "Window Position", "Display", "Spaces" } },
        { BehaviorSub::visibility, "",
            { "Autohide Window", "Autohide Delay", "Hide in Fullscreen", "Fullscreen Reveal Delay", "Maximized Windows",
                "Overflow Behavior", "Window Axis Size", "Show Active/Pinned Separator", "Show Running Apps",
                "Show Notification Badges", "Disable Recent Apps", "Shelve Mode", "Show Minimized Windows",
                "List Minimized Windows in Switcher & Previews" } },
        { BehaviorSub::appTileClick, "", { "When App Is Already Active" } },
        { BehaviorSub::widgets, "", { "Show Expanded Preview on Hover", "Apply To Sizes", "Hover Preview Delay" } },
        { BehaviorSub::launch, "", { "Open at Login" } },
        { BehaviorSub::systemDock, "", { "Hide System Dock" } },
        { BehaviorSub::appFolders, "", { "Shows Grouped Opened Apps In Dock", "Shows Grouping Backdrop" } },
    };
    for (const Case& c : cases) {
        QStringList labels;
        for (const BehaviorRow& r : behaviorRows(c.subsection, prefs()))
            labels << r.label;
        EXPECT_EQ(labels, c.labels);
        // A pane without a title is treated like one with an empty header, so both satisfy the
        // table.
        EXPECT_EQ(behaviorSectionTitle(c.subsection).value_or(QString()), QString::fromLatin1(c.header));
    }
    // The order of the options matters as much as their wording, since a choice is written by its
    // index.
    EXPECT_EQ(row(BehaviorSub::visibility, "windowAxisSizing").options, (QStringList { "Fit Content", "Full Axis" }));
    EXPECT_EQ(row(BehaviorSub::appTileClick, "appTileFrontmostClickBehavior").options,
        (QStringList { "Do Nothing", "Hide App", "Cycle Windows", "Minimize All Windows" }));
}

// Greying out must never alter what a row shows: switching a governor off and on again has to
// leave the dependent setting as the user left it.
TEST_F(BehaviorPane, DependentControlsGreyOutAndKeepTheirValues)
{
    struct Case {
        const char* name;
        // Sets the preference that the row under test depends on.
        std::function<void(bool)> governor;
        BehaviorSub subsection;
        const char* row;
        bool wholeRow; // false: only the row's own switch (or its sub-toggles) greys out
        bool governsItself = false; // the row's main switch is the governor
    };
    auto& p = prefs();
    const Case cases[] = {
        { "autohide delay", [&](bool on) { p.autohidesWindow.set(on); }, BehaviorSub::visibility, "autohideWindowDelay", true },
        { "reveal delay", [&](bool on) { p.hidesDuringFullscreen.set(on); }, BehaviorSub::visibility, "fullscreenRevealDelay", true },
        { "separator", [&](bool on) { p.showsRunningApps.set(on); }, BehaviorSub::visibility, "showsActivePinnedSeparator", true },
        { "sizes", [&](bool on) { p.enablesWidgetHoverPreview.set(on); }, BehaviorSub::widgets, "widgetHoverPreviewSpans", true },
        { "hover delay", [&](bool on) { p.enablesWidgetHoverPreview.set(on); }, BehaviorSub::widgets, "widgetHoverPreviewDelay", true },
        { "shelve fixtures", [&](bool on) { p.enablesShelveMode.set(on); }, BehaviorSub::visibility, "enablesShelveMode", false, true },
        { "backdrop", [&](bool on) { p.showsGroupedOpenedAppsInDock.set(on); }, BehaviorSub::appFolders, "showsGroupedOpenedAppsBackdrop", false },
    };
    for (const Case& c : cases) {
        // The row is captured in both states, on first, and the two copies are compared field by
        // field.
        c.governor(true);
        const BehaviorRow on = row(c.subsection, c.row);
        c.governor(false);
        const BehaviorRow off = row(c.subsection, c.row);
        EXPECT_TRUE(on.enabled && on.controlEnabled) << c.name;
        if (c.wholeRow) {
            EXPECT_FALSE(off.enabled) << c.name;
        } else {
            EXPECT_TRUE(off.enabled) << c.name << ": the help text stays enabled";
            // A row can grey out its parts in two ways. The backdrop row disables its own switch;
            // shelve mode must keep its switch usable, so there it is the first sub-toggle that
            // has to be disabled.
            const bool controlOff = !off.controlEnabled || (!off.subToggles.empty() && !off.subToggles[0].enabled);
            EXPECT_TRUE(controlOff) << c.name;
        }
        // Still shown, with the same value.
        EXPECT_EQ(off.value, on.value) << c.name;
        EXPECT_EQ(off.valueText, on.valueText) << c.name;
        // For shelve mode the row's switch is the governor, so its checked state is bound to
        // differ between the two copies.
        if (!c.governsItself) {
            EXPECT_EQ(off.checked, on.checked) << c.name;
        }
        // Stops here if the sizes differ, because the loop below uses one index for both lists.
        ASSERT_EQ(off.subToggles.size(), on.subToggles.size()) << c.name;
        for (std::size_t i = 0; i < off.subToggles.size(); ++i)
            EXPECT_EQ(off.subToggles[i].checked, on.subToggles[i].checked) << c.name;
    }
    // The main shelve switch itself never greys out.
    EXPECT_TRUE(row(BehaviorSub::visibility, "enablesShelveMode").controlEnabled);
}

// Zero reads "Off" only for the widget preview delay; the autohide delay prints it as "0.00 s".
// All of them use two decimals.
TEST_F(BehaviorPane, DelayTextsAndTheMaximizedWindowDescription)
{
    auto& p = prefs();
    struct Case {
        const char* row;
        BehaviorSub subsection;
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        { "widgetHoverPreviewDelay", BehaviorSub::widgets, 0, "Off" },
        { "widgetHoverPreviewDelay", BehaviorSub::widgets, 0.05, "0.05 s" },
        { "autohideWindowDelay", BehaviorSub::visibility, 0, "0.00 s" },
        { "autohideWindowDelay", BehaviorSub::visibility, 5, "5.00 s" },
        { "fullscreenRevealDelay", BehaviorSub::visibility, 0.5, "0.50 s" },
    };
    for (const Case& c : cases) {
        setBehaviorSlider(p, QString::fromLatin1(c.row), c.seconds);
        EXPECT_EQ(row(c.subsection, c.row).valueText, QString::fromLatin1(c.text)) << c.row << " " << c.seconds;
    }
    EXPECT_EQ(row(BehaviorSub::visibility, "maximizedWindowBehavior").help, QStringLiteral("Maximized windows render under Palvo."));
    // Index 1 selects hidePalvo, and the help text must change with the choice, since it describes
    // the selected behaviour and not the setting in general.
    setBehaviorChoice(p, QStringLiteral("maximizedWindowBehavior"), 1);
    EXPECT_EQ(p.maximizedWindowBehavior(), MaximizedWindowBehavior::hidePalvo);
    EXPECT_EQ(row(BehaviorSub::visibility, "maximizedWindowBehavior").help,
        QStringLiteral("Slide Palvo off-screen while a maximized window is on its display, with edge-dwell to reveal."));
}

// Values are rounded to the nearest 0.05 and kept in range. 0.37 is 7.4 steps, so it becomes 7
// steps or 0.35; 0.026 is just over half a step and becomes 0.05. The upper limits differ: 9 is
// cut to 5 for the autohide delay, 3 to 2 for the fullscreen one.
TEST_F(BehaviorPane, SlidersSnapToStepsWithinTheirRange)
{
    auto& p = prefs();
    struct Case {
        const char* row;
        double given;
        double stored;
    };
    const Case cases[] = {
        { "autohideWindowDelay", 0.37, 0.35 }, { "autohideWindowDelay", 9, 5 }, { "autohideWindowDelay", -1, 0 },
        { "fullscreenRevealDelay", 3, 2 }, { "widgetHoverPreviewDelay", 1.024, 1.0 }, { "widgetHoverPreviewDelay", 0.026, 0.05 },
    };
    for (const Case& c : cases) {
        setBehaviorSlider(p, QString::fromLatin1(c.row), c.given);
        // The row name is a C string, so one side is made a std::string; comparing two pointers
        // would compare addresses and not text.
        const double stored = c.row == std::string("autohideWindowDelay") ? p.autohideWindowDelay()
            : c.row == std::string("fullscreenRevealDelay")                 ? p.fullscreenRevealDelay()
                                                                            : p.widgetHoverPreviewDelay();
        EXPECT_DOUBLE_EQ(stored, c.stored) << c.row << " " << c.given;
    }
    // A value that is no number leaves the setting alone.
    setBehaviorSlider(p, QStringLiteral("autohideWindowDelay"), std::nan(""));
    // The 0 comes from the -1 case, the last write to this setting in the table.
    EXPECT_DOUBLE_EQ(p.autohideWindowDelay(), 0);
}

// The three toggles edit single members of a set. Turning them all off still leaves the widest
// span in it, so these controls cannot empty the set.
TEST_F(BehaviorPane, SizeTogglesChangeOnlyTheirSpan)
{
    auto& p = prefs();
    const QString sizes = QStringLiteral("widgetHoverPreviewSpans");
    for (int i = 0; i < 3; ++i)
        setBehaviorSubToggle(p, sizes, i, false);
    EXPECT_EQ(p.widgetHoverPreviewSpans(), (std::set<TileSpan> { TileSpan::four })) << "no toggle for the widest span";
    for (const BehaviorRow::SubToggle& t : row(BehaviorSub::widgets, "widgetHoverPreviewSpans").subToggles)
        EXPECT_FALSE(t.checked) << t.label.toStdString();

    // Toggle index 1 stands for span two, and adding it must leave the span without a toggle in
    // place.
    setBehaviorSubToggle(p, sizes, 1, true);
    EXPECT_EQ(p.widgetHoverPreviewSpans(), (std::set<TileSpan> { TileSpan::two, TileSpan::four }));
    EXPECT_TRUE(row(BehaviorSub::widgets, "widgetHoverPreviewSpans").subToggles[1].checked);
    // The set is stored as an array of span numbers, in the ascending order that std::set keeps.
    EXPECT_EQ(test::storedValue("palvo.widgetHoverPreviewSpans"), PlistValue(PlistValue::Array { 2, 4 }));
}

// Follows control writes past the preference itself: into the stored value, the override mark and
// the system Dock.
TEST_F(BehaviorPane, ControlsWriteThroughWithTheirSideEffects)
{
    auto& p = prefs();
    // The position while the system Dock is shown leaves the system Dock alone.
    p.hidesSystemDock.set(false);
    // Read after the Dock setting is changed, so a relaunch caused by that change is not blamed on
    // the position.
    const int relaunches = system.dock->relaunches;
    setBehaviorChoice(p, QStringLiteral("windowPosition"), 1);
    EXPECT_EQ(p.windowPosition(), DockWindowPosition::left);
    // The stored form is the name of the position, not the index the control passed in.
    EXPECT_EQ(test::storedValue("palvo.windowPosition"), PlistValue("left"));
    EXPECT_EQ(system.dock->relaunches, relaunches);

    // Window axis size marks its key, so the user's value wins over a theme's.
    setBehaviorChoice(p, QStringLiteral("windowAxisSizing"), 1);
    EXPECT_TRUE(p.isAppearanceKeyOverridden(QStringLiteral("palvo.windowAxisSizing")));

    // "Restore System Dock" turns hiding off, with the restore.
    setBehaviorToggle(p, QStringLiteral("hidesSystemDock"), true);
    // Hiding the system Dock keeps a snapshot of its earlier state. The restore button is enabled
    // while hiding is on, and pressing it uses up the snapshot and disables the button again.
    EXPECT_TRUE(SystemDockVisibilityService::shared().hasStoredSnapshot());
    EXPECT_TRUE(row(BehaviorSub::systemDock, "hidesSystemDock").buttonEnabled);
    pressBehaviorButton(p, QStringLiteral("hidesSystemDock"));
    EXPECT_FALSE(p.hidesSystemDock());
    EXPECT_FALSE(SystemDockVisibilityService::shared().hasStoredSnapshot());
    EXPECT_FALSE(row(BehaviorSub::systemDock, "hidesSystemDock").buttonEnabled);

    // Out-of-range choices and unknown rows change nothing.
    setBehaviorChoice(p, QStringLiteral("windowPosition"), 9);
    // tileSpacing is a real preference but has no row in the behaviour panes, so the toggle call
    // must ignore it.
    setBehaviorToggle(p, QStringLiteral("tileSpacing"), true);
    EXPECT_EQ(p.windowPosition(), DockWindowPosition::left);
}

// A reset goes through the same settings that drive the system Dock and the login item, so it must
// not repeat an effect for a value that is already at its default.
TEST_F(BehaviorPane, ResetRestoresEveryBehaviourSettingWithEffectsOnlyForChanges)
{
    auto& p = prefs();
    // Everything already at its default, the system Dock hidden: the reset changes nothing outside.
    p.hidesSystemDock.set(true);
    p.opensAtLogin.set(true);
    // Both counters are read after the set-up writes, which may have made calls of their own.
    const int relaunches = system.dock->relaunches;
    const int registrations = system.loginItem->registerCalls;
    p.resetBehavior();
    EXPECT_EQ(system.dock->relaunches, relaunches) << "not hidden a second time";
    EXPECT_EQ(system.loginItem->registerCalls, registrations);

    // Changed values, the system Dock shown and on the left edge: the reset hides it, and
    // the position goes back first, so the system Dock's orientation is not rewritten.
    p.hidesSystemDock.set(false);
    // The Dock is shown before the position changes, so moving to the left edge does not touch the
    // system Dock here either.
    p.windowPosition.set(DockWindowPosition::left);
    p.includesMinimizedWindows.set(false);
    p.autohidesWindow.set(true);
    p.windowPreviewHoverDelay.set(3);
    p.tileSpacing.set(7);
    // Taken last, after the Dock was shown again, so that the single extra relaunch expected below
    // belongs to the reset alone.
    const int relaunchesBefore = system.dock->relaunches;
    BehaviorSettingsViewModel model;
    model.setPaneID(QStringLiteral("behaviorGeneral"));
    // The second half resets through the view model, the first half directly on the preferences,
    // so both ways in are covered.
    model.resetBehavior();
    EXPECT_TRUE(p.hidesSystemDock());
    EXPECT_EQ(system.dock->relaunches, relaunchesBefore + 1) << "hidden once";
    // If hiding were restored before the position, going back from the left edge would happen with
    // the Dock hidden and could write an orientation. No such key may exist afterwards.
    EXPECT_FALSE(UserDefaults::domain(QString::fromLatin1(kSystemDockDomain)).object(QStringLiteral("orientation")).isValid());
    EXPECT_EQ(p.windowPosition(), DockWindowPosition::system);
    EXPECT_FALSE(p.autohidesWindow());
    // The preview delay has no row in the panes listed in this test class, yet the reset covers it
    // and takes it from 3 back to 1.
    EXPECT_EQ(p.windowPreviewHoverDelay(), 1.0);
    EXPECT_FALSE(p.includesMinimizedWindows()) << "not a behaviour-pane reset value";
    EXPECT_EQ(p.tileSpacing(), 7) << "appearance values stay";
    // For tile spacing the reset removes only the mark and keeps the number 7.
    EXPECT_FALSE(p.isAppearanceKeyOverridden(QStringLiteral("palvo.tileSpacing"))) << "but an active theme shows through again";
}

// Title and button are compared in full, while the longer message is only searched for the phrase
// that matters, so its other wording can change freely.
TEST_F(BehaviorPane, TheConfirmationSaysWhatTheResetDoes)
{
    const BehaviorResetConfirmation text = behaviorResetConfirmation();
    EXPECT_EQ(text.title, QStringLiteral("Reset behavior settings?"));
    EXPECT_EQ(text.confirm, QStringLiteral("Reset Behavior"));
    EXPECT_TRUE(text.message.contains(QStringLiteral("window previews"))) << "the reset also resets their delay and layout";
}

// The model has to notice a change made directly on the preferences, not just edits that pass
// through it.
TEST_F(BehaviorPane, TheModelRedrawsWhenASettingChangesElsewhere)
{
    BehaviorSettingsViewModel model;
    model.setPaneID(QStringLiteral("behaviorVisibility"));
    ASSERT_EQ(model.rowCount(), 14);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    prefs().autohidesWindow.set(true);
    test::runUntilIdle();
    // The toggle and the delay it governs.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(model.data(model.index(0), BehaviorSettingsViewModel::CheckedRole).toBool());
    EXPECT_TRUE(model.data(model.index(1), BehaviorSettingsViewModel::RowEnabledRole).toBool());

    // The opposite direction: an edit through the model reaches the preferences, and the delay row
    // greys out in response.
    model.setChecked(0, false);
    test::runUntilIdle();
    EXPECT_FALSE(prefs().autohidesWindow());
    EXPECT_FALSE(model.data(model.index(1), BehaviorSettingsViewModel::RowEnabledRole).toBool());

    // The same model is pointed at another pane, so the fourteen rows it held must be dropped.
    model.setPaneID(QStringLiteral("hiddenApps"));
    EXPECT_EQ(model.rowCount(), 0) << "not a behaviour pane";
}

} // namespace
