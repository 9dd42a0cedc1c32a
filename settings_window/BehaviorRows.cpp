/*
 * Turns the stored behaviour settings into the rows a behaviour pane shows, and turns the user's
 * changes to those rows back into writes on the store. Reading goes through behaviorRows, which
 * builds a fresh list for one group; writing goes through the setBehavior functions, which find
 * the setting by the row's id. Nothing is kept between the two directions, so they agree only
 * through shared ids, the order of a setting's cases, the order of sub-toggles and the slider
 * limits. A change to any of these on one side has to be made on the other as well.
 */
#include "settings_window/BehaviorRows.h"

#include "foundation/Localization.h"
#include "platform/DesktopNames.h"
#include "settings_store/PalvoPreferences.h"

#include <cmath>

namespace palvo {

namespace {

using Kind = BehaviorRow::Kind;

// Titles follow the order of allCases, the same order indexOf and choose use. That shared order is
// what lets a picker pass a plain index back and forth.
template <class E>
QStringList optionTitles()
{
    QStringList titles;
    for (E value : allCases<E>())
        titles << title(value);
    return titles;
}

// A value that is not among the cases gives the number of cases, one past the last option: 3 for a
// setting with three cases. choose ignores that same index when it comes back.
template <class E>
int indexOf(E value)
{
    const std::vector<E> cases = allCases<E>();
    return int(std::find(cases.begin(), cases.end(), value) - cases.begin());
}

// The options and the selected index both come from E, so a new case shows up in the picker as
// soon as allCases lists it. A null help leaves the text empty for the caller to fill in.
template <class E>
BehaviorRow behaviorPicker(const char* id, const char* label, E value, const char* help)
{
    BehaviorRow row;
    row.id = QString::fromLatin1(id);
    row.kind = Kind::picker;
    row.label = desktopText(label);
    row.options = optionTitles<E>();
    row.choice = indexOf(value);
    row.help = help ? desktopText(help) : QString();
    return row;
}

// Builds a plain toggle row. Callers that need a richer row, such as shelve mode or the system
// Dock, start from this and then replace the kind, so the switch part still goes through
// setBehaviorToggle.
BehaviorRow behaviorToggle(const char* id, const char* label, bool checked, const char* help, bool enabled = true)
{
    BehaviorRow row;
    row.id = QString::fromLatin1(id);
    row.kind = Kind::toggle;
    row.label = desktopText(label);
    row.checked = checked;
    row.help = desktopText(help);
    row.enabled = enabled;
    return row;
}

// The value is shown as stored, without clamping; the limits are applied on writing, in
// setBehaviorSlider. The row keeps the default step of BehaviorRow, 0.05, which has to equal the
// step used there.
BehaviorRow behaviorSlider(const char* id, const char* label, double value, double maximum, bool zeroIsOff, const char* help, bool enabled)
{
    BehaviorRow row;
    row.id = QString::fromLatin1(id);
    row.kind = Kind::slider;
    row.label = desktopText(label);
    row.value = value;
    row.minimum = 0;
    row.maximum = maximum;
    row.valueText = delayText(value, zeroIsOff);
    row.help = desktopText(help);
    row.enabled = enabled;
    return row;
}

// Pairs a slider row's id with the largest number of seconds that may be stored for it; the
// smallest is 0 for them all.
struct SliderRange {
    const char* id;
    double maximum;
};
// These maxima repeat the ones behaviorRows passes to behaviorSlider. If they differ, the slider
// offers values that are cut down on writing, or cannot reach values that are allowed.
constexpr SliderRange kSliders[] = { { "autohideWindowDelay", 5 }, { "fullscreenRevealDelay", 2 }, { "widgetHoverPreviewDelay", 2 } };

// The position in this array is the sub-toggle index of the sizes row, for reading and for
// writing. Reordering it without reordering the titles in behaviorRows would make a switch change
// another size.
constexpr TileSpan kOfferedSpans[] = { TileSpan::one, TileSpan::two, TileSpan::three };

// Maps a picker index back to its case. The bounds check covers -1, which a control may send when
// nothing is selected, and the one-past-the-end index from indexOf; both leave the setting as it
// was.
template <class E>
void choose(Setting<E>& setting, int choice)
{
    const std::vector<E> cases = allCases<E>();
    if (choice >= 0 && choice < int(cases.size()))
        setting.set(cases[std::size_t(choice)]);
}

} // namespace

std::optional<QString> behaviorSectionTitle(BehaviorSubsection subsection)
{
    if (subsection == BehaviorSubsection::general)
        return localized("Behavior");
    return std::nullopt;
}

// The comparison with 0 is exact, which works because setBehaviorSlider snaps small values to a
// true 0: 0.02 is stored as 0 and reads "Off" where zeroIsOff is set. Without that flag, 0 reads
// "0.00 s". Two decimals are enough to show every 0.05 step.
QString delayText(double seconds, bool zeroIsOff)
{
    if (zeroIsOff && seconds == 0)
        return localized("Off");
    return QString::asprintf("%.2f", seconds) + QStringLiteral(" s");
}

// Each group has its own case, and the rows appear in the order they are pushed. A switch that
// governs other rows is read into a local first, so the rows depending on it are built from one
// and the same value. An id used here needs a matching branch or entry in the write functions,
// otherwise the control changes nothing.
std::vector<BehaviorRow> behaviorRows(BehaviorSubsection subsection, const PalvoPreferences& p)
{
    std::vector<BehaviorRow> rows;
    switch (subsection) {
    case BehaviorSubsection::general: {
        // The general group consists of this single row. Its id belongs to no setting, so the
        // write functions ignore it; the reset itself runs through the view model's resetBehavior.
        BehaviorRow reset;
        reset.id = QStringLiteral("reset");
        reset.kind = Kind::reset;
        reset.label = localized("Reset Behavior Settings");
        reset.buttonLabel = localized("Reset to Defaults");
        reset.help = localized("Reverts every behavior setting (placement, visibility, app-tile click, app folders, widgets, launch, system-dock) to its built-in default. Use this when a theme has nudged behavior in a direction you want to undo.");
        rows.push_back(reset);
        break;
    }
    case BehaviorSubsection::placement:
        rows.push_back(behaviorPicker("windowPosition", "Window Position", p.windowPosition(),
            "Choose where Palvo sits on screen, or mirror the macOS Dock position."));
        rows.push_back(behaviorPicker("windowDisplayTarget", "Display", p.windowDisplayTarget(),
            "Palvo uses a single main window. Choose whether it stays on the primary display or follows the display containing the pointer."));
        rows.push_back(behaviorPicker("windowSpaceBehavior", "Spaces", p.windowSpaceBehavior(),
            "Choose whether Palvo appears only in the active Space or joins every Space, including fullscreen auxiliary presentation."));
        break;
    case BehaviorSubsection::visibility: {
        // Each of these two switches enables the delay slider that follows it. While a switch is
        // off, its slider is greyed out but still shows the stored delay.
        const bool autohides = p.autohidesWindow();
        const bool hidesInFullscreen = p.hidesDuringFullscreen();
        rows.push_back(behaviorToggle("autohidesWindow", "Autohide Window", autohides,
            "Slides Palvo's window off-screen until the pointer reaches its edge. Hide timing is controlled by Palvo's own delay below, so hiding the system Dock does not stretch it."));
        rows.push_back(behaviorSlider("autohideWindowDelay", "Autohide Delay", p.autohideWindowDelay(), 5, false,
            "Controls how long Palvo waits after the pointer leaves and interactions end before the window hides.", autohides));
        rows.push_back(behaviorToggle("hidesDuringFullscreen", "Hide in Fullscreen", hidesInFullscreen,
            "When turned off, Palvo stays pinned over fullscreen apps. When on, Palvo autohides while a fullscreen app is on its display and reveals on edge dwell."));
        rows.push_back(behaviorSlider("fullscreenRevealDelay", "Fullscreen Reveal Delay", p.fullscreenRevealDelay(), 2, false,
            "How long the pointer must dwell at the screen edge before Palvo reveals while a fullscreen app is active. Mirrors the macOS Dock's intent gating.", hidesInFullscreen));
        BehaviorRow maximized = behaviorPicker("maximizedWindowBehavior", "Maximized Windows", p.maximizedWindowBehavior(), nullptr);
        // The help describes the option currently chosen, so it changes with the selection. This
        // is why the picker above is built with a null help.
        maximized.help = detail(p.maximizedWindowBehavior());
        rows.push_back(maximized);
        rows.push_back(behaviorPicker("overflowBehavior", "Overflow Behavior", p.overflowBehavior(),
            "Choose whether Palvo shrinks to fit the screen or keeps its size and scrolls when it runs out of room on the current dock axis."));
        rows.push_back(behaviorPicker("windowAxisSizing", "Window Axis Size", p.windowAxisSizing(),
            "Choose whether Palvo hugs its tiles or stretches across the full screen width or height of the current dock axis."));
        // Read ahead of its own row because the separator row, which comes first, is enabled only
        // while running apps are shown.
        const bool showsRunning = p.showsRunningApps();
        rows.push_back(behaviorToggle("showsActivePinnedSeparator", "Show Active/Pinned Separator", p.showsActivePinnedSeparator(),
            "When turned off, unpinned running apps are merged into the pinned section so the dock behaves like a single app strip.", showsRunning));
        rows.push_back(behaviorToggle("showsRunningApps", "Show Running Apps", showsRunning,
            "When turned off, unpinned running apps are hidden from Palvo so it acts as a static shelf alongside the system Dock."));
        rows.push_back(behaviorToggle("showsAppBadges", "Show Notification Badges", p.showsAppBadges(),
            "Paints the red notification count (like Mail's unread total) on running app tiles. Read from the system Dock, so it needs Accessibility permission."));
        rows.push_back(behaviorToggle("hidesRecentApps", "Disable Recent Apps", p.hidesRecentApps(),
            "Hides recent / unpinned running apps even when \"Show Running Apps\" is on. Useful when you want a stable dock layout that doesn't shift as apps launch."));
        const bool shelves = p.enablesShelveMode();
        BehaviorRow shelve = behaviorToggle("enablesShelveMode", "Shelve Mode", shelves,
            "Treats the dock as a shelf of pinned apps and widgets. Use the toggles to pick which fixtures, {fileManager}, Trash, or both, disappear while shelve mode is on.");
        // The row keeps the id enablesShelveMode, so its main switch is written like any other
        // toggle, while the sub-toggles go to setBehaviorSubToggle.
        shelve.kind = Kind::shelve;
        // The order is a contract with setBehaviorSubToggle: index 0 is the file manager, index 1
        // is Trash. Both keep their stored state while shelve mode is off and are merely disabled.
        shelve.subToggles = { { desktopText("Hide {fileManager}"), p.shelveHidesFinder(), shelves }, { localized("Hide Trash"), p.shelveHidesTrash(), shelves } };
        rows.push_back(shelve);
        rows.push_back(behaviorToggle("showsMinimizedWindows", "Show Minimized Windows", p.showsMinimizedWindows(),
            "When turned off, minimized window tiles do not appear in Palvo's trailing section."));
        rows.push_back(behaviorToggle("includesMinimizedWindows", "List Minimized Windows in Switcher & Previews", p.includesMinimizedWindows(),
            "Include minimized windows in the window switcher and per-tile hover previews. They render dimmed with a \"(minimized)\" label so they stand out from active windows."));
        break;
    }
    case BehaviorSubsection::appTileClick:
        rows.push_back(behaviorPicker("appTileFrontmostClickBehavior", "When App Is Already Active", p.appTileFrontmostClickBehavior(),
            "Choose what happens when you click the tile of an app that already has the focus. Clicking idle apps always launches, focuses, or restores their last minimized window."));
        break;
    case BehaviorSubsection::widgets: {
        // Governs the whole group: while previews are off, the sizes row, its three sub-toggles
        // and the delay slider are all disabled.
        const bool previews = p.enablesWidgetHoverPreview();
        rows.push_back(behaviorToggle("enablesWidgetHoverPreview", "Show Expanded Preview on Hover", previews,
            "When enabled, hovering an expandable widget tile shows a larger preview in a separate window. Turn this off to keep widgets at their pinned size."));
        BehaviorRow sizes;
        sizes.id = QStringLiteral("widgetHoverPreviewSpans");
        sizes.kind = Kind::sizes;
        sizes.label = localized("Apply To Sizes");
        sizes.help = localized("Choose which tile sizes trigger the expanded preview. Widgets pinned at other sizes stay at their pinned size on hover.");
        sizes.enabled = previews;
        const std::set<TileSpan>& spans = p.widgetHoverPreviewSpans();
        // Runs parallel to kOfferedSpans: "Small" stands for TileSpan::one, "Medium" for two and
        // "Large" for three. The loop count of 3 has to match the length of both arrays.
        const char* sizeTitles[] = { "Small", "Medium", "Large" };
        for (int i = 0; i < 3; ++i)
            sizes.subToggles.push_back({ localized(sizeTitles[i]), spans.contains(kOfferedSpans[i]), previews });
        rows.push_back(sizes);
        rows.push_back(behaviorSlider("widgetHoverPreviewDelay", "Hover Preview Delay", p.widgetHoverPreviewDelay(), 2, true,
            "Time the cursor must rest on a widget before its expanded preview window appears. Set to zero for an immediate preview.", previews));
        break;
    }
    case BehaviorSubsection::launch:
        rows.push_back(behaviorToggle("opensAtLogin", "Open at Login", p.opensAtLogin(),
            "Registers Palvo as a login item so it starts automatically after you sign in."));
        break;
    case BehaviorSubsection::systemDock: {
        if (!desktopNames()->hasSystemDock()) {
            // Nothing to hide or restore here: the row says so, with no control that
            // would do nothing.
            BehaviorRow note;
            note.id = QStringLiteral("hidesSystemDock");
            note.kind = Kind::note;
            note.label = localized("System Dock");
            note.help = localized("This desktop has no system Dock, so there is nothing for Palvo to hide.");
            rows.push_back(note);
            break;
        }
        BehaviorRow dock = behaviorToggle("hidesSystemDock", "Hide System Dock", p.hidesSystemDock(),
            "Forces the macOS Dock to autohide with a long delay, disables bouncing and launch animations, and keeps the system Dock aligned with Palvo's explicit edge selection while this stays on. Palvo snapshots your current Dock settings first and restores them when you turn this off or quit Palvo. This no longer affects Palvo's own autohide delay.");
        // The kind changes but the id and the switch remain, so turning the switch is an ordinary
        // toggle write and the extra button goes to pressBehaviorButton.
        dock.kind = Kind::systemDock;
        dock.buttonLabel = localized("Restore System Dock");
        // The button can be pressed only while the Dock is being hidden, since all it does is turn
        // that setting off.
        dock.buttonEnabled = dock.checked;
        rows.push_back(dock);
        break;
    }
    case BehaviorSubsection::appFolders: {
        const bool grouped = p.showsGroupedOpenedAppsInDock();
        rows.push_back(behaviorToggle("showsGroupedOpenedAppsInDock", "Shows Grouped Opened Apps In Dock", grouped,
            "Shows running apps from an app folder immediately to the right of that folder, and lets the folder reflect how many grouped apps are open."));
        // Only the switch greys out: its explanation stays readable.
        BehaviorRow backdrop = behaviorToggle("showsGroupedOpenedAppsBackdrop", "Shows Grouping Backdrop", p.showsGroupedOpenedAppsBackdrop(),
            "Draws a rounded backdrop around the folder tile and its grouped opened apps. Turn off to keep the grouping without the visual halo.");
        backdrop.controlEnabled = grouped;
        rows.push_back(backdrop);
        break;
    }
    }
    return rows;
}

// Finds the setting by its store key, which must be "palvo." followed by the row id: the row
// autohidesWindow matches the key palvo.autohidesWindow. A new toggle row has to be added to this
// list too, or its switch will have no effect. An id that matches no key falls through the loop
// and writes nothing.
void setBehaviorToggle(PalvoPreferences& p, const QString& id, bool on)
{
    Setting<bool>* settings[] = { &p.autohidesWindow, &p.hidesDuringFullscreen, &p.showsActivePinnedSeparator, &p.showsRunningApps,
        &p.showsAppBadges, &p.hidesRecentApps, &p.enablesShelveMode, &p.showsMinimizedWindows, &p.includesMinimizedWindows,
        &p.enablesWidgetHoverPreview, &p.opensAtLogin, &p.hidesSystemDock, &p.showsGroupedOpenedAppsInDock,
        &p.showsGroupedOpenedAppsBackdrop };
    for (Setting<bool>* setting : settings)
        if (setting->key() == QStringLiteral("palvo.") + id) {
            setting->set(on);
            return;
        }
}

// One branch per picker, because each setting has its own enum type and cannot share an array the
// way the boolean settings do. choose picks the right case list from the type of the setting.
void setBehaviorChoice(PalvoPreferences& p, const QString& id, int choice)
{
    if (id == QStringLiteral("windowPosition"))
        choose(p.windowPosition, choice);
    else if (id == QStringLiteral("windowDisplayTarget"))
        choose(p.windowDisplayTarget, choice);
    else if (id == QStringLiteral("windowSpaceBehavior"))
        choose(p.windowSpaceBehavior, choice);
    else if (id == QStringLiteral("maximizedWindowBehavior"))
        choose(p.maximizedWindowBehavior, choice);
    else if (id == QStringLiteral("overflowBehavior"))
        choose(p.overflowBehavior, choice);
    else if (id == QStringLiteral("windowAxisSizing"))
        choose(p.windowAxisSizing, choice);
    else if (id == QStringLiteral("appTileFrontmostClickBehavior"))
        choose(p.appTileFrontmostClickBehavior, choice);
}

void setBehaviorSlider(PalvoPreferences& p, const QString& id, double value)
{
    for (const SliderRange& range : kSliders) {
        if (id != QLatin1StringView(range.id))
            continue;
        // Must come before the clamp: a NaN would pass through it unchanged and be stored, and an
        // infinite value would silently become the minimum or maximum.
        if (!std::isfinite(value))
            return;
        // Whole steps of 0.05 from 0, rounded to two places so 0.35 stays 0.35.
        const double snapped = std::round(std::clamp(value, 0.0, range.maximum) / 0.05) * 0.05;
        // Seven steps of 0.05 can come out as 0.35000000000000003 in binary floating point. Going
        // through whole hundredths, here 35, gives the same number as the literal 0.35, so equal
        // choices also compare equal.
        const double seconds = std::round(snapped * 100) / 100;
        // The last branch takes whichever slider is left, which is the hover preview delay as long
        // as kSliders has three entries. A fourth entry needs its own branch here, or it would
        // overwrite that delay.
        if (id == QStringLiteral("autohideWindowDelay"))
            p.autohideWindowDelay.set(seconds);
        else if (id == QStringLiteral("fullscreenRevealDelay"))
            p.fullscreenRevealDelay.set(seconds);
        else
            p.widgetHoverPreviewDelay.set(seconds);
        return;
    }
}

// Here the index is the position of the sub-toggle within the row, as behaviorRows laid it out. An
// index outside the row's range changes nothing.
void setBehaviorSubToggle(PalvoPreferences& p, const QString& id, int index, bool on)
{
    if (id == QStringLiteral("enablesShelveMode")) {
        if (index == 0)
            p.shelveHidesFinder.set(on);
        else if (index == 1)
            p.shelveHidesTrash.set(on);
    } else if (id == QStringLiteral("widgetHoverPreviewSpans") && index >= 0 && index < 3) {
        // Works on a copy and stores the whole set at once. Only the span that was switched is
        // added or removed, so a stored span that the pane does not offer survives the edit.
        // Inserting one already present or erasing a missing one leaves the set unchanged.
        std::set<TileSpan> spans = p.widgetHoverPreviewSpans.peek();
        if (on)
            spans.insert(kOfferedSpans[index]);
        else
            spans.erase(kOfferedSpans[index]);
        p.widgetHoverPreviewSpans.set(spans);
    }
}

// Restoring is the same write as turning the row's switch off, so there is a single path for both.
// The reset row's button is not handled here.
void pressBehaviorButton(PalvoPreferences& p, const QString& id)
{
    if (id == QStringLiteral("hidesSystemDock"))
        p.hidesSystemDock.set(false);
}

// The texts are passed by position: title, message, confirming button, cancelling button. The
// message lists what the reset covers, so it has to be kept in line with resetBehavior in the
// store.
BehaviorResetConfirmation behaviorResetConfirmation()
{
    return {
        localized("Reset behavior settings?"),
        localized("Placement, visibility, app-tile click, app folders, widgets, launch, and system-dock settings will return to their defaults, as will the hover delay and layout of window previews. Appearance, app icons, and other settings are unaffected. This cannot be undone."),
        localized("Reset Behavior"),
        localized("Cancel"),
    };
}

} // namespace palvo
