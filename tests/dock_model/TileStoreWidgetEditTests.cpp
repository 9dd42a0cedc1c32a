/*
 * Exercises the widget edits of TileStore: widgets shown on application tiles, widget placements,
 * owners hidden in smart stacks, and spans of widget items. Tests seed the shared preferences and
 * media states, run pending work until idle so the store has taken them in, then call the store's
 * edit methods. Results are read back from the preferences and from the built tiles. Write and
 * rebuild counters, sampled just before a call, tell an edit that changed something from one that
 * was ignored.
 */
#include "tests/dock_model/TileStoreTestSupport.h"

#include "widget_data/MediaPlaybackService.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

const QString kCalendar = QStringLiteral("com.apple.iCal");
const QString kPlayer = QStringLiteral("com.example.player");

// The display name falls back to the bundle identifier, while an empty title is passed on as it
// is, which lets tests describe a player without a song. The fixed time keeps equal inputs equal.
MediaPlaybackState playingState(const QString& bundleIdentifier, const QString& title, const QString& displayName = {})
{
    return { bundleIdentifier, displayName.isEmpty() ? bundleIdentifier : displayName, title, {}, std::nullopt, QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC) };
}

// "identifier/span" of each widget.
QStringList described(const QList<WidgetTile>& widgets)
{
    QStringList result;
    for (const WidgetTile& widget : widgets)
        result.append(widget.identifier + "/" + QString::number(rawValue(widget.span)));
    return result;
}

// Tests hold the returned pointer in a local, so the simulated desktop stays alive until the test
// ends.
std::shared_ptr<SimDesktop> widgetDesktop()
{
    return SimDesktopBuilder()
        .installedApp("com.apple.iCal", "Calendar")
        .installedApp("com.apple.reminders", "Reminders")
        .installedApp("com.example.m", "M")
        .installedApp("com.example.player", "Player")
        .install();
}

} // namespace

// ---- Application tiles ----

TEST(TileStoreWidgetEdits, ApplicationWidgetOptions)
{
    auto desktop = widgetDesktop();
    TileStore& store = TileStore::shared();
    auto& media = MediaPlaybackService::shared();
    auto& prefs = PalvoPreferences::shared();
    struct Case {
        const char* name;
        QString bundleIdentifier;
        MediaPlaybackService::States states;
        std::optional<WidgetKind> display;
        QStringList expected;
    };
    const QString own = QStringLiteral("verinalt.Palvo.now-playing");
    // A player counts here even with an empty title, and a stored now-playing display is enough
    // once no state is published, whereas a stored weather display is not. An application inside a
    // pinned folder gets no options although it is installed.
    const Case cases[] = {
        { "catalogue entries in order", kCalendar, {}, std::nullopt, { "com.apple.iCal:calendar/3", "com.apple.iCal:calendarDate/1" } },
        { "and the now-playing widget while a player", kCalendar, { { kCalendar, playingState(kCalendar, "Song") } }, std::nullopt,
            { "com.apple.iCal:calendar/3", "com.apple.iCal:calendarDate/1", "com.apple.iCal:nowPlaying/3" } },
        { "a player the catalogue does not list", kPlayer, { { kPlayer, playingState(kPlayer, QString()) } }, std::nullopt, { "com.example.player:nowPlaying/3" } },
        { "kept after the player quit while shown", kPlayer, {}, WidgetKind::nowPlaying(), { "com.example.player:nowPlaying/3" } },
        { "not a player", kPlayer, {}, WidgetKind::weather(), {} },
        { "the dock's own now-playing owner lists it once", own, { { kPlayer, playingState(kPlayer, "Song") } }, std::nullopt,
            { "verinalt.Palvo.now-playing:nowPlaying/3" } },
        { "in a pinned folder", "com.example.m", {}, std::nullopt, {} },
        { "no identifier", "", {}, std::nullopt, {} },
    };
    // The second entry, "com.apple.iCal.other", merely starts like the calendar's identifier. The
    // calendar cases still expect options, so folder membership has to compare whole identifiers.
    setPinned({ folderItem("custom:F", { "com.example.m", kCalendar + ".other" }) });
    runUntilIdle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        media.publishStates(c.states);
        // Replaces the whole list, so a display stored for one case does not leak into the next.
        prefs.appWidgetDisplays.set(c.display ? std::vector<AppWidgetDisplay> { { c.bundleIdentifier, *c.display, TileSpan::three } } : std::vector<AppWidgetDisplay> {});
        EXPECT_EQ(described(store.appWidgetOptions(c.bundleIdentifier)), c.expected);
    }
    media.publishStates({});
    const QList<WidgetTile> options = store.appWidgetOptions(kCalendar);
    // Compares the whole tile, since described() leaves out the name, kind and owner.
    EXPECT_EQ(options.first(), (WidgetTile { "com.apple.iCal:calendar", "Calendar", WidgetKind::calendar(), kCalendar, TileSpan::three }));
}

TEST(TileStoreWidgetEdits, DisplaysTakeTheDefaultSpanStaySortedAndResolveSpans)
{
    auto desktop = widgetDesktop();
    TileStore& store = TileStore::shared();
    auto& prefs = PalvoPreferences::shared();
    // Reads the preferences anew on each call, giving "bundle=kind/span" in stored order.
    const auto stored = [&prefs] {
        QStringList result;
        for (const AppWidgetDisplay& display : prefs.appWidgetDisplays())
            result.append(display.bundleIdentifier + "=" + widgetKindRawValue(display.kind) + "/" + QString::number(rawValue(display.span)));
        return result;
    };

    // Added as reminders, calendar, Finder, but stored sorted by bundle identifier. No span is
    // passed, so each kind brings its default: three for reminders and the external kind, one for
    // the date.
    store.setAppWidgetDisplay("com.apple.reminders", WidgetKind::reminders());
    store.setAppWidgetDisplay(kCalendar, WidgetKind::calendarDate());
    store.setAppWidgetDisplay("com.apple.finder", WidgetKind::external("org.example.clock"));
    EXPECT_EQ(stored(), (QStringList { "com.apple.finder=external:org.example.clock/3", "com.apple.iCal=calendarDate/1", "com.apple.reminders=reminders/3" }));

    const int writes = writeCount();
    // Four resolves to one for this kind, which is already stored, so nothing is written.
    store.setAppWidgetSpan(kCalendar, TileSpan::four);
    EXPECT_EQ(writeCount(), writes) << "the date widget only takes one";

    // The span goes from one to the calendar's default of three, then to two. Setting the same
    // kind again must leave it at two. Index 1 is the calendar, sorted after Finder.
    store.setAppWidgetDisplay(kCalendar, WidgetKind::calendar());
    store.setAppWidgetSpan(kCalendar, TileSpan::two);
    store.setAppWidgetDisplay(kCalendar, WidgetKind::calendar());
    EXPECT_EQ(stored()[1], QStringLiteral("com.apple.iCal=calendar/2")) << "the same kind keeps its span";
    store.setAppWidgetDisplay(kCalendar, WidgetKind::calendarDate());
    EXPECT_EQ(stored()[1], QStringLiteral("com.apple.iCal=calendarDate/1")) << "another kind takes its default";
    EXPECT_EQ(store.appWidgetDisplay(kCalendar)->span, TileSpan::one);

    // Applications inside a pinned folder never show a widget.
    setPinned({ folderItem("custom:F", { "com.example.m", "com.example.n" }) });
    // The store has to know the folder before the edits below, or it could not refuse them.
    runUntilIdle();
    const QStringList before = stored();
    store.setAppWidgetDisplay("com.example.m", WidgetKind::weather());
    // An empty bundle identifier is refused in the same way.
    store.setAppWidgetDisplay(QString(), WidgetKind::weather());
    EXPECT_EQ(stored(), before);

    store.removeAppWidgetDisplay(kCalendar);
    EXPECT_EQ(stored(), (QStringList { "com.apple.finder=external:org.example.clock/3", "com.apple.reminders=reminders/3" }));
    const int afterRemoval = writeCount();
    // Removing an entry that is already gone must not cause another write.
    store.removeAppWidgetDisplay(kCalendar);
    EXPECT_EQ(writeCount(), afterRemoval);
}

TEST(TileStoreWidgetEdits, EditsShowAtOnce)
{
    auto desktop = widgetDesktop();
    TileStore& store = TileStore::shared();
    auto& prefs = PalvoPreferences::shared();
    setPinned({ appItem(kCalendar) });
    // Two placements share kind and owner but differ in span, and a third shares just the owner.
    // Removal goes by kind and owner: both calendar entries disappear and the weather entry stays.
    prefs.widgetPlacements.set({ { WidgetKind::calendar(), kCalendar, TileSpan::two }, { WidgetKind::weather(), kCalendar, TileSpan::one },
        { WidgetKind::calendar(), kCalendar, TileSpan::three } });
    runUntilIdle();

    // From here on nothing runs until idle, so the checks see what the edit calls themselves did
    // to the tiles. The pinned calendar is at index 1.
    store.setAppWidgetDisplay(kCalendar, WidgetKind::calendarDate());
    EXPECT_TRUE(store.tiles().get()[1].content.app()->displayedWidget) << "before the settings' observation runs";
    store.removeWidgetPlacement(WidgetKind::calendar(), kCalendar);
    EXPECT_EQ(prefs.widgetPlacements(), (std::vector<WidgetPlacement> { { WidgetKind::weather(), kCalendar, TileSpan::one } }));
    EXPECT_FALSE(shownIDs().contains("widget:com.apple.iCal:calendar"));
    store.removeAppWidgetDisplay(kCalendar);
    EXPECT_FALSE(store.tiles().get()[1].content.app()->displayedWidget);
}

// ---- Smart stacks ----

TEST(TileStoreWidgetEdits, SmartStackCandidatesAndHiddenOwners)
{
    auto desktop = widgetDesktop();
    TileStore& store = TileStore::shared();
    PinnedTileItem stack = pinnedOfKind(PinnedTileItemKind::smartStack, "custom:S");
    stack.hiddenWidgetOwnerBundleIdentifiers = { "com.apple.reminders" };
    const PinnedTileItem widget = PinnedTileItem::makeWidget(WidgetKind::weather(), "verinalt.Palvo.weather", TileSpan::one);
    setPinned({ stack, widget });
    setTrailing({ trailingOfKind(TrailingTileItemKind::smartStack, "custom:T"), TrailingTileItem::makeTrash() });
    // Three players: two with a title, named "Zed" and "alpha", and one without a title, which is
    // expected to be left out of the stack's candidates.
    MediaPlaybackService::shared().publishStates({ { "com.example.z", playingState("com.example.z", "Song", "Zed") },
        { "com.example.a", playingState("com.example.a", "Song", "alpha") }, { "com.example.q", playingState("com.example.q", QString()) } });
    runUntilIdle();

    // The hidden owner, reminders, remains a candidate but moves to the end. Among the players
    // "alpha" precedes "Zed", an order that a case-sensitive comparison of display names would
    // reverse.
    EXPECT_EQ(described(store.smartStackWidgetCandidates("pinned:custom:S")),
        (QStringList { "com.apple.iCal:calendar/3", "verinalt.Palvo.batteries:batteries/3", "verinalt.Palvo.system-status:systemStatus/3",
            "verinalt.Palvo.weather:weather/3", "com.example.a:nowPlaying/3", "com.example.z:nowPlaying/3", "com.apple.reminders:reminders/3" }));
    // This stack hides no owner, so its list ends with a player instead of reminders.
    EXPECT_EQ(described(store.smartStackWidgetCandidates("trailing:custom:T")).last(), QStringLiteral("com.example.z:nowPlaying/3"));
    EXPECT_FALSE(store.isWidgetOwnerShownInSmartStack("pinned:custom:S", "com.apple.reminders"));
    EXPECT_TRUE(store.isWidgetOwnerShownInSmartStack("pinned:custom:S", kCalendar));
    // Shown means not listed as hidden, so an owner the stack knows nothing about also counts as
    // shown.
    EXPECT_TRUE(store.isWidgetOwnerShownInSmartStack("pinned:custom:S", "com.example.unknown"));
    // A plain widget, a missing item and the trash are not smart stacks: they have no candidates,
    // and no owner counts as shown in them.
    for (const QString& other : { "pinned:" + widget.id, QStringLiteral("pinned:nothing"), QStringLiteral("trailing:trash") }) {
        EXPECT_TRUE(store.smartStackWidgetCandidates(other).isEmpty()) << other.toStdString();
        EXPECT_FALSE(store.isWidgetOwnerShownInSmartStack(other, kCalendar)) << other.toStdString();
    }
}

TEST(TileStoreWidgetEdits, ShowingAndHidingOwnersStoresThemSorted)
{
    auto desktop = widgetDesktop();
    TileStore& store = TileStore::shared();
    PinnedTileItem stack = pinnedOfKind(PinnedTileItemKind::smartStack, "custom:S");
    // Deliberately unsorted, so the first edit has to sort the existing entries along with the new
    // one.
    stack.hiddenWidgetOwnerBundleIdentifiers = { "com.z", "com.b" };
    const PinnedTileItem widget = PinnedTileItem::makeWidget(WidgetKind::weather(), "verinalt.Palvo.weather", TileSpan::one);
    setPinned({ stack, widget });
    setTrailing({ trailingOfKind(TrailingTileItemKind::smartStack, "custom:T") });
    runUntilIdle();
    // Fetches the stored item on each call; the stack is the first pinned item.
    const auto hidden = [] { return PalvoPreferences::shared().pinnedItems().front().hiddenWidgetOwnerBundleIdentifiers; };

    store.setSmartStackWidgetShown("pinned:custom:S", "com.a", false);
    EXPECT_EQ(hidden(), (QStringList { "com.a", "com.b", "com.z" }));
    store.setSmartStackWidgetShown("pinned:custom:S", "com.a", false);
    EXPECT_EQ(hidden(), (QStringList { "com.a", "com.b", "com.z" })) << "hidden twice, listed once";
    // Showing an owner again takes it off the hidden list and leaves the rest in order.
    store.setSmartStackWidgetShown("pinned:custom:S", "com.z", true);
    EXPECT_EQ(hidden(), (QStringList { "com.a", "com.b" }));
    EXPECT_FALSE(store.tiles().get()[1].content.smartStack()->widgets.isEmpty());

    int rebuilds = store.rebuildCount();
    store.setSmartStackWidgetShown("pinned:custom:S", "com.never.hidden", true);
    EXPECT_EQ(store.rebuildCount(), rebuilds + 1) << "found: stored and rebuilt even without a change";

    // The prefix of the tile identifier selects the list, so this edit lands in the trailing
    // items.
    store.setSmartStackWidgetShown("trailing:custom:T", "com.apple.reminders", false);
    EXPECT_EQ(PalvoPreferences::shared().trailingItems().front().hiddenWidgetOwnerBundleIdentifiers, QStringList { "com.apple.reminders" });

    const auto items = PalvoPreferences::shared().pinnedItems();
    rebuilds = store.rebuildCount();
    // An existing item of another kind and an unknown identifier are both ignored, without the
    // rebuild that an unchanged smart stack causes above.
    store.setSmartStackWidgetShown("pinned:" + widget.id, "com.a", false);
    store.setSmartStackWidgetShown("pinned:nothing", "com.a", false);
    EXPECT_EQ(PalvoPreferences::shared().pinnedItems(), items);
    EXPECT_EQ(store.rebuildCount(), rebuilds) << "not a smart stack: nothing happens";
}

// ---- Spans of widget items ----

TEST(TileStoreWidgetEdits, WidgetItemSpansAreStoredWhenTheyChange)
{
    auto desktop = widgetDesktop();
    TileStore& store = TileStore::shared();
    // No span is set on this item, so the first edit starts from an absent value.
    PinnedTileItem pinned = pinnedOfKind(PinnedTileItemKind::widget, "custom:W");
    pinned.widgetKind = WidgetKind::calendarDate();
    pinned.widgetOwnerBundleIdentifier = kCalendar;
    TrailingTileItem trailing = trailingOfKind(TrailingTileItemKind::widget, "custom:V");
    trailing.widgetKind = WidgetKind::weather();
    trailing.widgetOwnerBundleIdentifier = "verinalt.Palvo.weather";
    trailing.widgetSpan = TileSpan::two;
    setPinned({ pinned, pinnedOfKind(PinnedTileItemKind::spacer, "custom:P") });
    setTrailing({ trailing, trailingOfKind(TrailingTileItemKind::divider, "custom:D") });
    runUntilIdle();
    auto& prefs = PalvoPreferences::shared();

    // Unlike setAppWidgetSpan, which resolves the span against the kind, this stores four even for
    // the date widget.
    store.setPinnedWidgetSpan("pinned:custom:W", TileSpan::four);
    EXPECT_EQ(prefs.pinnedItems().front().widgetSpan, TileSpan::four) << "stored from absent, not checked against the kind";
    store.setTrailingWidgetSpan("trailing:custom:V", TileSpan::one);
    EXPECT_EQ(prefs.trailingItems().front().widgetSpan, TileSpan::one);
    // The trailing tile already has the new span, without running until idle in between.
    EXPECT_EQ(store.trailingTiles().front().content.widget()->span, TileSpan::one);

    // Sampled after the real edits, so the five calls below must leave both counters untouched.
    const int writes = writeCount();
    const int rebuilds = store.rebuildCount();
    // The first two calls repeat the stored spans, and the next two address a spacer and a
    // divider, which are not widgets.
    store.setPinnedWidgetSpan("pinned:custom:W", TileSpan::four);
    store.setTrailingWidgetSpan("trailing:custom:V", TileSpan::one);
    store.setPinnedWidgetSpan("pinned:custom:P", TileSpan::two);
    store.setTrailingWidgetSpan("trailing:custom:D", TileSpan::two);
    // The identifier belongs to a trailing widget, and the pinned setter must not reach into that
    // list.
    store.setPinnedWidgetSpan("trailing:custom:V", TileSpan::two);
    EXPECT_EQ(writeCount(), writes);
    EXPECT_EQ(store.rebuildCount(), rebuilds);
}
