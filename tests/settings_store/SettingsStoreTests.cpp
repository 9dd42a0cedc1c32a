// The store as a whole: the write protocol, the load and the override marks.
#include "settings_store/PalvoPreferences.h"

#include "foundation/Log.h"
#include "platform/Platform.h"
#include "platform/sim/SimOperatingSystem.h"
#include "tests/settings_store/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace palvo {
namespace {

using test::ChangeCounter;
using test::storedValue;
using test::writeCount;

// Runs the store against fresh system doubles. A test either fills the defaults before its first
// prefs() call, since that call loads them, or uses restart() to load again.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override { system = test::installSystemDoubles(); }

    PalvoPreferences& prefs() { return PalvoPreferences::shared(); }
    // A new start of the application over what is stored now, or over `stored`.
    PalvoPreferences& restart(std::optional<PlistValue::Dictionary> stored = std::nullopt)
    {
        // The old instances are dropped before the defaults are replaced, and the new store is
        // built last, so its load sees exactly the prepared values. Without an argument, what the
        // earlier run wrote is what gets loaded.
        SharedInstances::resetForTesting();
        UserDefaults::resetForTesting();
        if (stored)
            test::storeDefaults(*stored);
        return PalvoPreferences::shared();
    }
    bool marked(const char* key) { return prefs().userOverriddenAppearanceKeys.peek().contains(QString::fromLatin1(key)); }

    test::SystemDoubles system;
};

// ---- Write protocol ----

// One setting of each kind, assigned the value it already holds.
struct EqualWriteCase {
    const char* name;
    std::function<void(PalvoPreferences&)> arrange;
    std::function<void()> read;
    std::function<void(PalvoPreferences&)> assignEqual;
};

TEST_F(SettingsStore, AnEqualValueNotifiesNobodyWritesNothingAndMarksNothing)
{
    auto& p = prefs();
    // Equality goes by content. The span set is listed in reverse order and still equals the
    // built-in set, and the shortcut equals the default Option-Tab, so these two rows need no
    // arranging. A record list is equal when its records are.
    const EqualWriteCase cases[] = {
        { "real", [](auto& p) { p.tileSpacing.set(4); }, [&] { p.tileSpacing(); }, [](auto& p) { p.tileSpacing.set(4); } },
        { "optional real", [](auto& p) { p.tileHoverOpacity.set(0.5); }, [&] { p.tileHoverOpacity(); },
            [](auto& p) { p.tileHoverOpacity.set(0.5); } },
        { "colour", [](auto& p) { p.dividerColor.set(DockColor { 1, 0, 0 }); }, [&] { p.dividerColor(); },
            [](auto& p) { p.dividerColor.set(DockColor { 1, 0, 0 }); } },
        { "path", [](auto& p) { p.windowBackgroundImagePath.set(QStringLiteral("/a.png")); }, [&] { p.windowBackgroundImagePath(); },
            [](auto& p) { p.windowBackgroundImagePath.set(QStringLiteral("/a.png")); } },
        { "enumeration", [](auto& p) { p.windowClipShape.set(DockClipShape::circle); }, [&] { p.windowClipShape(); },
            [](auto& p) { p.windowClipShape.set(DockClipShape::circle); } },
        { "span set", [](auto&) {}, [&] { p.widgetHoverPreviewSpans(); },
            [](auto& p) { p.widgetHoverPreviewSpans.set({ TileSpan::four, TileSpan::three, TileSpan::two, TileSpan::one }); } },
        { "shortcut", [](auto&) {}, [&] { p.windowSwitcherShortcut(); },
            [](auto& p) { p.windowSwitcherShortcut.set(KeyboardShortcut { 48, KeyboardShortcut::optionFlag }); } },
        { "record list", [](auto& p) { p.pinnedItems.set({ PinnedTileItem::makeApp(QStringLiteral("a")) }); }, [&] { p.pinnedItems(); },
            [](auto& p) { p.pinnedItems.set({ PinnedTileItem::makeApp(QStringLiteral("a")) }); } },
    };
    for (const auto& c : cases) {
        c.arrange(p);
        // Arranging may have marked the key and written to the store. The marks are cleared, and
        // the write count and the observer are started only afterwards, so that what follows is
        // caused by the equal assignment alone.
        p.clearAppearanceOverrides();
        const int writes = writeCount();
        ChangeCounter observed(c.read);
        c.assignEqual(p);
        EXPECT_EQ(observed.count(), 0) << c.name;
        EXPECT_EQ(writeCount(), writes) << c.name;
        EXPECT_TRUE(p.userOverriddenAppearanceKeys.peek().empty()) << c.name;
    }
}

TEST_F(SettingsStore, ObserversAreToldBeforeTheValueIsStored)
{
    auto& p = prefs();
    double seenDuringNotification = -1;
    // The callback runs while the setting still holds its old value, 0. An observer that needs the
    // new value has to read it again after the notification; reading it inside the callback gives
    // 0 and not 6.
    withObservationTracking([&] { p.tileSpacing(); }, [&] { seenDuringNotification = p.tileSpacing.peek(); });
    p.tileSpacing.set(6);
    EXPECT_EQ(seenDuringNotification, 0);
    EXPECT_EQ(p.tileSpacing(), 6);
}

TEST_F(SettingsStore, ChangesAreWrittenInTheirPersistedForms)
{
    auto& p = prefs();
    p.tileSpacing.set(4);
    p.windowClipShape.set(DockClipShape::circle);
    p.autohidesWindow.set(true);
    p.launchpadGridRowCount.set(9);
    p.switcherCloseKeyCode.set(12);
    p.dividerColor.set(DockColor { 1, 0.5, 0 });
    // Identifiers and spans are written in sorted order, so b and a are stored as a, b. The same
    // set then always gives the same stored list, whatever order it was assigned in.
    p.hiddenAppBundleIdentifiers.set({ QStringLiteral("b"), QStringLiteral("a") });
    p.widgetHoverPreviewSpans.set({ TileSpan::two, TileSpan::four });
    p.launchpadShortcut.set(KeyboardShortcut { 49, KeyboardShortcut::commandFlag });

    EXPECT_EQ(storedValue("palvo.tileSpacing"), PlistValue(4.0));
    EXPECT_EQ(storedValue("palvo.windowClipShape"), PlistValue("circle"));
    EXPECT_EQ(storedValue("palvo.autohidesWindow"), PlistValue(true));
    EXPECT_EQ(storedValue("palvo.launchpadGridRowCount"), PlistValue(9));
    EXPECT_EQ(storedValue("palvo.switcherCloseKeyCode"), PlistValue(12));
    // A colour is stored as JSON data. It is decoded before the comparison, so the test does not
    // depend on how the numbers are written. The shortcut below is compared as exact text, which
    // fixes its field names and their order.
    EXPECT_EQ(DockColor::fromJson(json::parse(*storedValue("palvo.dividerColor").asData())), (DockColor { 1, 0.5, 0 }));
    EXPECT_EQ(storedValue("palvo.hiddenAppBundleIdentifiers"), PlistValue(QStringList { "a", "b" }));
    EXPECT_EQ(storedValue("palvo.widgetHoverPreviewSpans"), PlistValue(PlistValue::Array { 2, 4 }));
    EXPECT_EQ(storedValue("palvo.launchpadShortcut"), PlistValue(QByteArray(R"({"keyCode":49,"modifierFlagsRawValue":1048576})")));
}

TEST_F(SettingsStore, NoneAndTheEmptyPathRemoveTheKey)
{
    auto& p = prefs();
    p.tileHoverOpacity.set(0.5);
    p.launchpadIconPath.set(QStringLiteral("/icon.png"));
    p.dividerColor.set(DockColor { 0, 0, 1 });
    // Makes sure the key was there, so that its absence below is the result of the removal.
    ASSERT_TRUE(storedValue("palvo.tileHoverOpacity").isValid());

    p.tileHoverOpacity.set(std::nullopt);
    p.launchpadIconPath.set(QString());
    p.dividerColor.set(std::nullopt);
    EXPECT_FALSE(storedValue("palvo.tileHoverOpacity").isValid());
    EXPECT_FALSE(storedValue("palvo.launchpadIconPath").isValid());
    EXPECT_FALSE(storedValue("palvo.dividerColor").isValid());
    // The empty text stays in memory; after a restart the missing key reads as none.
    EXPECT_EQ(p.launchpadIconPath(), QString());
    EXPECT_EQ(restart().launchpadIconPath(), std::nullopt);
}

// Values outside a setting's range end at the nearest bound, in memory and on disk; a
// value that is not a number ends too (at the bound, or ignored where a range has no
// meaning for it).
TEST_F(SettingsStore, AssignmentsOutsideTheRangeEndAtTheBound)
{
    auto& p = prefs();
    const double nan = std::nan("");
    // `key` is the name in the store and can differ from the setting's: widgetHoverPreviewDelay is
    // kept under palvo.widgetHoverGrowDelay. `value` returns a double so that whole-number
    // settings fit the same table.
    struct Case {
        const char* key;
        std::function<void()> assign;
        std::function<double()> value;
        double expected;
        int expectedChanges;
    };
    // A value out of range is announced twice, once as assigned and once when it is moved to the
    // bound: a delay of -3 is followed by 0. A value in range, such as 2.5, is announced once. For
    // the delay, a value that is not a number ends at 0 in the same two steps.
    const Case cases[] = {
        { "palvo.autohideWindowDelay", [&] { p.autohideWindowDelay.set(-3); }, [&] { return p.autohideWindowDelay(); }, 0, 2 },
        { "palvo.fullscreenRevealDelay", [&] { p.fullscreenRevealDelay.set(nan); }, [&] { return p.fullscreenRevealDelay(); }, 0, 2 },
        { "palvo.widgetHoverGrowDelay", [&] { p.widgetHoverPreviewDelay.set(2.5); }, [&] { return p.widgetHoverPreviewDelay(); }, 2.5, 1 },
        { "palvo.launchpadOverlayTransparency", [&] { p.launchpadOverlayTransparency.set(1.5); },
            [&] { return p.launchpadOverlayTransparency(); }, 1, 2 },
        { "palvo.launchpadBaseIconSize", [&] { p.launchpadBaseIconSize.set(10); }, [&] { return p.launchpadBaseIconSize(); }, 48, 2 },
        { "palvo.launchpadBaseIconSize", [&] { p.launchpadBaseIconSize.set(500); }, [&] { return p.launchpadBaseIconSize(); }, 192, 2 },
        // From the bound itself: a change to 200 and one back to 96.
        { "palvo.launchpadColumnSpacing", [&] { p.launchpadColumnSpacing.set(200); }, [&] { return p.launchpadColumnSpacing(); }, 96, 2 },
        { "palvo.launchpadGridColumnCount", [&] { p.launchpadGridColumnCount.set(0); },
            [&] { return double(p.launchpadGridColumnCount()); }, 1, 2 },
    };
    for (const auto& c : cases) {
        // The observer starts before the assignment, so it sees the step out of the range as well
        // as the step back.
        ChangeCounter observed([&] { c.value(); });
        c.assign();
        EXPECT_EQ(c.value(), c.expected) << c.key;
        EXPECT_EQ(observed.count(), c.expectedChanges) << c.key;
        if (c.expectedChanges > 0) {
            EXPECT_EQ(storedValue(QString::fromLatin1(c.key)).asReal(), c.expected) << c.key;
        }
    }

    // A range cannot place a value that is not a number: the assignment is ignored.
    const int writes = writeCount();
    ChangeCounter observed([&] { p.launchpadOverlayTransparency(); });
    // The transparency is still 1 from the table above, where 1.5 ended at the bound. The ignored
    // assignment has to leave that value, the observers and the store untouched.
    p.launchpadOverlayTransparency.set(nan);
    EXPECT_EQ(p.launchpadOverlayTransparency(), 1);
    EXPECT_EQ(observed.count(), 0);
    EXPECT_EQ(writeCount(), writes);
}

TEST_F(SettingsStore, AColourThatCannotBeEncodedRemovesItsKeyButStaysMarked)
{
    auto& p = prefs();
    p.windowTintColor.set(DockColor { 1, 1, 1 });
    ASSERT_TRUE(storedValue("palvo.windowTintColor").isValid());
    // JSON has no form for a value that is not a number, so nothing can be stored and the key
    // goes. The colour stays in memory for this run, and the mark shows that the user made a
    // choice.
    p.windowTintColor.set(DockColor { std::nan(""), 0, 0 });
    EXPECT_FALSE(storedValue("palvo.windowTintColor").isValid());
    EXPECT_TRUE(marked("palvo.windowTintColor"));
    // Only the presence of the colour is checked, because a component that is not a number never
    // compares equal, not even to itself.
    EXPECT_TRUE(p.windowTintColor().has_value());
}

TEST_F(SettingsStore, AChangeInPlaceIsAWriteOfTheWholeValue)
{
    auto& p = prefs();
    p.dividerColor.set(DockColor { 0, 0, 0 });
    // The function works on the optional itself and dereferences it, so the colour has to be set
    // first, as above. Changing one component stores the whole colour again, with red and blue
    // kept.
    p.dividerColor.modify([](std::optional<DockColor>& color) { color->green = 1; });
    EXPECT_EQ(p.dividerColor(), (DockColor { 0, 1, 0 }));
    EXPECT_EQ(DockColor::fromJson(json::parse(*storedValue("palvo.dividerColor").asData())), (DockColor { 0, 1, 0 }));
}

// ---- Override marks set by the setters ----

TEST_F(SettingsStore, AppearanceSettersMarkAndUnmarkTheirKeys)
{
    auto& p = prefs();
    struct Case {
        const char* key;
        std::function<void()> change;
        bool markedAfter;
    };
    // The rows share one store and run in order: a row that sets a value to none relies on the row
    // before it having set one. For most optional settings none also removes the mark; a corner
    // radius keeps it, since inheriting can be the user's choice too.
    const Case cases[] = {
        { "palvo.tileSpacing", [&] { p.tileSpacing.set(3); }, true },
        { "palvo.tileClipShape", [&] { p.tileClipShape.set(DockClipShape::circle); }, true },
        { "palvo.disablesGlassLook", [&] { p.disablesGlassLook.set(true); }, true },
        { "palvo.windowAxisSizing", [&] { p.windowAxisSizing.set(DockWindowAxisSizing::fullAxis); }, true },
        { "palvo.showsActivePinnedSeparator", [&] { p.showsActivePinnedSeparator.set(false); }, true },
        { "palvo.tileHoverOpacity", [&] { p.tileHoverOpacity.set(0.5); }, true },
        { "palvo.tileHoverOpacity", [&] { p.tileHoverOpacity.set(std::nullopt); }, false },
        { "palvo.dividerImagePath", [&] { p.dividerImagePath.set(QStringLiteral("/d.png")); }, true },
        { "palvo.dividerImagePath", [&] { p.dividerImagePath.set(QString()); }, false },
        { "palvo.iconShadowColor", [&] { p.iconShadowColor.set(DockColor { 0, 0, 0 }); }, true },
        { "palvo.iconShadowColor", [&] { p.iconShadowColor.set(std::nullopt); }, false },
        // A corner set back to none keeps its mark while it inherits.
        { "palvo.windowCornerRadiusTopLeading", [&] { p.windowCornerRadiusTopLeading.set(8); }, true },
        { "palvo.windowCornerRadiusTopLeading", [&] { p.windowCornerRadiusTopLeading.set(std::nullopt); }, true },
        // Not appearance settings.
        { "palvo.autohidesWindow", [&] { p.autohidesWindow.set(true); }, false },
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(marked(c.key), c.markedAfter) << c.key;
    }
    // The mark kept by the corner is not backed by a stored value: the key itself is gone.
    EXPECT_FALSE(storedValue("palvo.windowCornerRadiusTopLeading").isValid());
}

TEST_F(SettingsStore, OverrideOperationsWriteOnlyWhenTheSetChanges)
{
    auto& p = prefs();
    int writes = writeCount();
    p.clearAppearanceOverrides();
    EXPECT_EQ(writeCount(), writes) << "clearing an empty set";

    p.markAppearanceKeyOverridden(QStringLiteral("palvo.tileSpacing"));
    // Marks are stored as a list of full key names. The write count is taken again after this
    // first real change, so that only the two calls without effect are measured.
    EXPECT_EQ(storedValue("palvo.userOverriddenAppearanceKeys"), PlistValue(QStringList { "palvo.tileSpacing" }));
    writes = writeCount();
    p.markAppearanceKeyOverridden(QStringLiteral("palvo.tileSpacing"));
    p.unmarkAppearanceKeyOverridden(QStringLiteral("palvo.dividerColor"));
    EXPECT_EQ(writeCount(), writes) << "marking a marked key, unmarking an unmarked one";

    p.clearAppearanceOverrides();
    // An emptied set is stored as an empty list; the key is not removed.
    EXPECT_EQ(storedValue("palvo.userOverriddenAppearanceKeys"), PlistValue(QStringList {}));

    // Assigning the set as a whole notifies but writes nothing.
    writes = writeCount();
    ChangeCounter observed([&] { p.userOverriddenAppearanceKeys(); });
    p.userOverriddenAppearanceKeys.set({ QStringLiteral("palvo.tileSpacing") });
    EXPECT_EQ(observed.count(), 1);
    EXPECT_EQ(writeCount(), writes);
}

// ---- Load ----

TEST_F(SettingsStore, UnusableStoredValuesLoadAsDefaultsAndStayStored)
{
    // The entries fail in different ways. A number is not accepted as a switch, "System" differs
    // from the valid name by its capital, and a colour lacks a component. Key codes of 70000 and
    // -1 do not fit 16 bits. In the identifier list one number among the texts spoils the whole
    // list.
    const PlistValue::Dictionary stored {
        { "palvo.tileSpacing", PlistValue("wide") },
        { "palvo.autohidesWindow", PlistValue(1) },
        { "palvo.windowPosition", PlistValue("System") },
        { "palvo.tileHoverBackgroundColor", PlistValue(test::jsonData(R"({"red":1,"green":0})")) },
        { "palvo.trailingItems", PlistValue(test::jsonData(R"([{"id":"trash","kind":"trash"}])")) },
        { "palvo.windowSwitcherShortcut", PlistValue(test::jsonData("not json")) },
        { "palvo.hiddenAppBundleIdentifiers", PlistValue(PlistValue::Array { PlistValue("a"), PlistValue(2) }) },
        { "palvo.switcherMinimizeKeyCode", PlistValue(70000) },
        { "palvo.switcherCloseKeyCode", PlistValue(-1) },
        { "palvo.switcherZoomKeyCode", PlistValue("Z") },
        { "palvo.launchpadIconPaddingFraction", PlistValue("half") },
        { "palvo.activeIndicatorShape", PlistValue("star") },
    };
    test::storeDefaults(stored);
    auto& p = prefs();
    EXPECT_EQ(p.tileSpacing(), 0);
    EXPECT_EQ(p.autohidesWindow(), false);
    EXPECT_EQ(p.windowPosition(), DockWindowPosition::system);
    EXPECT_EQ(p.tileHoverBackgroundColor(), std::nullopt);
    EXPECT_TRUE(p.trailingItems().empty());
    EXPECT_EQ(p.windowSwitcherShortcut(), KeyboardShortcut::optionTab());
    EXPECT_TRUE(p.hiddenAppBundleIdentifiers().isEmpty());
    // The built-in key codes are 46, 13 and 6, which are the letters M, W and Z.
    EXPECT_EQ(p.switcherMinimizeKeyCode(), 46);
    EXPECT_EQ(p.switcherCloseKeyCode(), 13);
    EXPECT_EQ(p.switcherZoomKeyCode(), 6);
    EXPECT_EQ(p.launchpadIconPaddingFraction(), std::nullopt);
    EXPECT_EQ(p.activeIndicatorShape(), DockTileIndicatorShape::dot);
    // The load must not repair the store: each entry is still exactly what was put in, so another
    // version that understands it can read it.
    for (const auto& [key, value] : stored)
        EXPECT_EQ(storedValue(key), value) << key.toStdString();
}

// A value the store cannot use stays stored (the load rewrites nothing), and the first
// change that writes over it keeps a copy under "<key>.unreadable" first: a list written
// by a newer Palvo, holding a kind this one does not know, is not lost by a later edit.
TEST_F(SettingsStore, AStoredValueItCannotUseIsCopiedAsideBeforeItIsFirstWrittenOver)
{
    struct Case {
        const char* key;
        PlistValue stored;
        // For a list this is the place of the first element that failed, counted from 0: "[2]" is
        // the third entry. An empty reason is contained in any text, so that row checks only the
        // rest of the line.
        const char* reason; // what the load's line says about why
        std::function<void(PalvoPreferences&)> change;
    };
    const Case cases[] = {
        { "palvo.trailingItems",
            PlistValue(test::jsonData(R"([{"id":"custom-folder:1","kind":"folder","folderURL":"file:///a","hiddenWidgetOwnerBundleIdentifiers":[]},)"
                                      R"({"id":"custom-folder:2","kind":"folder","folderURL":"file:///b","hiddenWidgetOwnerBundleIdentifiers":[]},)"
                                      R"({"kind":"futureKind"}])")),
            "[2]", [](PalvoPreferences& p) { p.trailingItems.set({ TrailingTileItem::makeTrash() }); } },
        { "palvo.pinnedItems",
            PlistValue(test::jsonData(R"([{"id":"x","kind":"futureKind","folderBundleIdentifiers":[],"hiddenWidgetOwnerBundleIdentifiers":[]}])")),
            "[0].kind", [](PalvoPreferences& p) { p.pinnedItems.set({ PinnedTileItem::makeApp(QStringLiteral("com.a")) }); } },
        { "palvo.tileSpacing", PlistValue("wide"), "", [](PalvoPreferences& p) { p.tileSpacing.set(6); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        const QString copy = key + QStringLiteral(".unreadable");
        // The capture has to start before the restart, because the line is logged during the load.
        LogCapture logs;
        auto& p = restart(PlistValue::Dictionary { { key, c.stored } });
        test::runUntilIdle();
        EXPECT_EQ(storedValue(key), c.stored) << "nothing is rewritten at load";
        EXPECT_FALSE(storedValue(copy).isValid());
        // The colon keeps the filter to lines about this very key. The name of the copy continues
        // with a dot after the key, so mentioning it does not match.
        const QStringList lines = logs.messages(QStringLiteral("Settings")).filter(key + QStringLiteral(":"));
        // Exactly one line per unusable value; the checks below read the first line, so the test
        // stops here when there is none.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.front().contains(QString::fromLatin1(c.reason))) << lines.front().toStdString();
        EXPECT_TRUE(lines.front().contains(copy)) << "the line says where the value will be kept";

        c.change(p);
        EXPECT_EQ(storedValue(copy), c.stored) << "the copy is taken before the first write over the value";
        EXPECT_NE(storedValue(key), c.stored);

        // Adding one guarantees a real change, since an equal value would write nothing. For the
        // spacing row the second change() is then a real write over its own key too, and even that
        // must not replace the copy.
        p.tileSpacing.set(p.tileSpacing.peek() + 1);
        c.change(p);
        p.trailingItems.set({});
        p.pinnedItems.set({});
        EXPECT_EQ(storedValue(copy), c.stored) << "later writes leave the copy alone";
        // The other keys are written over as well by now, but their values were readable or
        // missing, so no copy of them may appear.
        for (const char* other : { "palvo.trailingItems.unreadable", "palvo.pinnedItems.unreadable", "palvo.tileSpacing.unreadable" })
            if (QLatin1StringView(other) != copy) {
                EXPECT_FALSE(storedValue(QString::fromLatin1(other)).isValid()) << other << ": a readable value is copied nowhere";
            }
    }
}

// A stored value beyond the bounds (entries per list, bytes per text or data) is refused
// whole, like any value the store cannot use: never read in part, never cut short.
TEST_F(SettingsStore, AStoredValueBeyondTheBoundsIsRefusedWholeAndKept)
{
    // The identifiers are all different, because the load drops duplicates and a repeated name
    // would make the list shorter than its count.
    const auto identifiers = [](int count) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list.append(QStringLiteral("com.example.app%1").arg(i));
        return list;
    };
    // Puts the members inside a pinned folder and encodes it as the store would, so that the
    // bounds are tested on a list nested in JSON data.
    const auto folderOf = [](const QStringList& members) {
        PinnedTileItem folder = PinnedTileItem::makeCustom(PinnedTileItemKind::appFolder);
        folder.folderBundleIdentifiers = members;
        return json::encode(json::encodeArray(std::vector<PinnedTileItem> { folder }));
    };
    // The slash is one byte and é takes two, so the size is 1 + 2 × 65536 = 131073 bytes, although
    // the text has only 65537 characters. The bound is on bytes.
    const QString longPath = QStringLiteral("/") + QString(65536, u'é'); // 131073 bytes in UTF-8
    struct Case {
        const char* name;
        const char* key;
        PlistValue stored;
        // Returns whether the setting holds the stored content. For a refused value that has to be
        // false, which also rules out a list cut to its first 10000 entries.
        std::function<bool(PalvoPreferences&)> readAsStored;
    };
    // The first two rows stand on both sides of the bound for lists: 10000 entries load and 10001
    // load as none. The same bounds reach the legacy pinned list and the texts and lists inside
    // JSON data.
    const Case cases[] = {
        { "a list of 10000 entries is read", "palvo.hiddenAppBundleIdentifiers", PlistValue(identifiers(10000)),
            [](PalvoPreferences& p) { return p.hiddenAppBundleIdentifiers().size() == 10000; } },
        { "a list of 10001 entries", "palvo.hiddenAppBundleIdentifiers", PlistValue(identifiers(10001)),
            [](PalvoPreferences& p) { return !p.hiddenAppBundleIdentifiers().isEmpty(); } },
        { "a legacy pinned list of 10001 entries", "palvo.pinnedAppBundleIdentifiers", PlistValue(identifiers(10001)),
            [](PalvoPreferences& p) { return !p.pinnedItems().empty(); } },
        { "a path of 131073 bytes", "palvo.launchpadIconPath", PlistValue(longPath),
            [](PalvoPreferences& p) { return p.launchpadIconPath().has_value(); } },
        { "a folder of 10001 applications inside the JSON", "palvo.pinnedItems", PlistValue(folderOf(identifiers(10001))),
            [](PalvoPreferences& p) { return !p.pinnedItems().empty(); } },
        { "an identifier of 131073 bytes inside the JSON", "palvo.pinnedItems", PlistValue(folderOf({ longPath })),
            [](PalvoPreferences& p) { return !p.pinnedItems().empty(); } },
        { "JSON data of more than 16 MiB", "palvo.pinnedItems", PlistValue(QByteArray(16 * 1024 * 1024 + 1, ' ')),
            [](PalvoPreferences& p) { return !p.pinnedItems().empty(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromLatin1(c.key);
        LogCapture logs;
        auto& p = restart(PlistValue::Dictionary { { key, c.stored } });
        // The expectation comes from the row's name: only a name that ends in "is read" is
        // expected to load. A new or renamed row has to follow this.
        const bool withinBounds = QLatin1StringView(c.name).endsWith(QLatin1StringView("is read"));
        EXPECT_EQ(c.readAsStored(p), withinBounds);
        EXPECT_EQ(p.appIconOverrides().size(), 0u);
        test::runUntilIdle();
        EXPECT_EQ(storedValue(key), c.stored) << "the key keeps its value";
        // A refused value logs one line about its key, and a value that loads logs none.
        EXPECT_EQ(logs.messages(QStringLiteral("Settings")).filter(key + QStringLiteral(":")).size(), withinBounds ? 0 : 1);
    }
}

TEST_F(SettingsStore, LoadRulesBringStoredValuesIntoRangeWithoutRewritingThem)
{
    // Each number lies outside the range of its setting and is moved to the nearest bound: a delay
    // of -2 becomes 0, a scale of 0.1 becomes 0.25 and an icon size of 400 becomes 192. The
    // identifier list loses its empty text and the second b, and is sorted.
    test::storeDefaults({
        { "palvo.autohideWindowDelay", PlistValue(-2.0) },
        { "palvo.activeIndicatorScale", PlistValue(0.1) },
        { "palvo.dividerPaddingFraction", PlistValue(0.9) },
        { "palvo.iconShadowOpacity", PlistValue(3) },
        { "palvo.launchpadGridColumnCount", PlistValue(0) },
        { "palvo.launchpadBaseIconSize", PlistValue(400) },
        { "palvo.hiddenAppBundleIdentifiers", PlistValue(QStringList { "b", "", "A", "b" }) },
    });
    auto& p = prefs();
    EXPECT_EQ(p.autohideWindowDelay(), 0);
    EXPECT_EQ(p.activeIndicatorScale(), 0.25);
    EXPECT_EQ(p.dividerPaddingFraction(), 0.5);
    EXPECT_EQ(p.iconShadowOpacity(), 1);
    EXPECT_EQ(p.launchpadGridColumnCount(), 1);
    EXPECT_EQ(p.launchpadBaseIconSize(), 192);
    EXPECT_EQ(p.hiddenAppBundleIdentifiers(), (QStringList { "A", "b" }));
    // The corrected values exist in memory only. The store still has the 0 and the 0.1, so the
    // rules run again at each load.
    EXPECT_EQ(storedValue("palvo.launchpadGridColumnCount"), PlistValue(0));
    EXPECT_EQ(storedValue("palvo.activeIndicatorScale"), PlistValue(0.1));

    // Setters never clamp these: 0.1 set during the run stays 0.1 until the next start.
    p.activeIndicatorScale.set(0.1);
    EXPECT_EQ(p.activeIndicatorScale(), 0.1);
    // The setter stored 0.1 as given, and the load then raised it again.
    EXPECT_EQ(restart().activeIndicatorScale(), 0.25);
}

TEST_F(SettingsStore, WidgetHoverPreviewSpansLoad)
{
    const std::set<TileSpan> all(kAllTileSpans.begin(), kAllTileSpans.end());
    struct Case {
        const char* name;
        PlistValue stored;
        std::set<TileSpan> expected;
    };
    // A number that is no span, such as 7, is dropped and the rest is kept. An element of another
    // kind makes the whole list unusable, which gives the default of all spans. An empty list is
    // valid and means none, unlike a missing key.
    const Case cases[] = {
        { "missing", PlistValue(), all },
        { "2 and 7", PlistValue(PlistValue::Array { 2, 7 }), { TileSpan::two } },
        { "2 and a text", PlistValue(PlistValue::Array { PlistValue(2), PlistValue("3") }), all },
        { "empty", PlistValue(PlistValue::Array {}), {} },
        { "not a list", PlistValue(3), all },
    };
    for (const auto& c : cases) {
        PlistValue::Dictionary values;
        // An invalid value stands for a missing key, so it is left out of the dictionary and not
        // stored as an entry.
        if (c.stored.isValid())
            values[QStringLiteral("palvo.widgetHoverPreviewSpans")] = c.stored;
        EXPECT_EQ(restart(values).widgetHoverPreviewSpans(), c.expected) << c.name;
    }
}

TEST_F(SettingsStore, PinnedItemsFallBackToTheLegacyListWithoutRewritingIt)
{
    // The newer key holds an entry whose id is a number, so it cannot be used and the legacy list
    // takes its place. Each identifier becomes an application item whose id is "app:" followed by
    // the identifier.
    test::storeDefaults({ { "palvo.pinnedAppBundleIdentifiers", PlistValue(QStringList { "com.a", "com.b" }) },
        { "palvo.pinnedItems", PlistValue(test::jsonData("[{\"id\":1}]")) } });
    auto& p = prefs();
    // The count has to hold before the items are indexed.
    ASSERT_EQ(p.pinnedItems().size(), 2u);
    EXPECT_EQ(p.pinnedItems()[0], PinnedTileItem::makeApp(QStringLiteral("com.a")));
    EXPECT_EQ(p.pinnedItems()[1].id, QStringLiteral("app:com.b"));
    EXPECT_EQ(storedValue("palvo.pinnedItems"), PlistValue(test::jsonData("[{\"id\":1}]")));
}

TEST_F(SettingsStore, TheLaunchpadLayoutDefaultFollowsTheSystemVersion)
{
    EXPECT_EQ(prefs().launchpadLayoutAxis(), LaunchpadLayoutAxis::horizontal);
    // The default is chosen during the load, so the simulated version has to be installed before
    // the restart. The stored "diagonal" is not a valid axis, which shows that an unusable value
    // gets the same version-dependent default as a missing one.
    Platform::install<OperatingSystem>(std::make_shared<SimOperatingSystem>(OperatingSystemVersion { 26, 0, 0 }));
    EXPECT_EQ(restart(PlistValue::Dictionary { { "palvo.launchpadLayoutAxis", PlistValue("diagonal") } }).launchpadLayoutAxis(),
        LaunchpadLayoutAxis::vertical);
}

TEST_F(SettingsStore, TheLoadKeepsOnlyMarksThatCanExist)
{
    // The stored version 1 says that the migration has already run, so the load only filters the
    // list. Of the seven names two are dropped: palvo.autohidesWindow is not an appearance
    // setting, and "tileSpacing" lacks the prefix.
    test::storeDefaults({
        { "palvo.appearanceOverrideMigrationVersion", PlistValue(1) },
        { "palvo.userOverriddenAppearanceKeys",
            PlistValue(QStringList { "palvo.tileSpacing", "palvo.autohidesWindow", "tileSpacing", "palvo.dockSettings.tileSize",
                "palvo.dockSettings.largeSize", "palvo.dockSettings.magnification", "palvo.windowAxisSizing" }) },
    });
    const std::set<QString> expected { "palvo.tileSpacing", "palvo.dockSettings.tileSize", "palvo.dockSettings.largeSize",
        "palvo.dockSettings.magnification", "palvo.windowAxisSizing" };
    EXPECT_EQ(prefs().userOverriddenAppearanceKeys(), expected);
    // The stored list keeps the dropped keys until the set is next written.
    EXPECT_EQ(storedValue("palvo.userOverriddenAppearanceKeys").asStringList()->size(), 7);
}

TEST_F(SettingsStore, AMarkMadeBySystemDockSettingsSurvivesARestart)
{
    // This key belongs to DockSettingsService, not to the store's own settings. The load has to
    // know it all the same, or the user's Dock size would lose its mark at the next start and give
    // way to a theme.
    prefs().markAppearanceKeyOverridden(QStringLiteral("palvo.dockSettings.tileSize"));
    prefs().windowAxisSizing.set(DockWindowAxisSizing::fullAxis);
    auto& restarted = restart();
    EXPECT_TRUE(restarted.isAppearanceKeyOverridden(QStringLiteral("palvo.dockSettings.tileSize")));
    EXPECT_TRUE(restarted.isAppearanceKeyOverridden(QStringLiteral("palvo.windowAxisSizing")));
}

TEST_F(SettingsStore, TheOneTimeMigrationMarksStoredAppearanceValues)
{
    // Without a stored migration version the first load marks the appearance values it finds. The
    // autohide switch is not one of them. The Dock's tile size is left out too, although a mark
    // for it is allowed, because a stored size may come from the import and not from the user.
    test::storeDefaults({ { "palvo.windowTintOpacity", PlistValue(0.4) }, { "palvo.autohidesWindow", PlistValue(true) },
        { "palvo.dockSettings.tileSize", PlistValue(60.0) } });
    EXPECT_EQ(prefs().userOverriddenAppearanceKeys(), std::set<QString> { "palvo.windowTintOpacity" });
    EXPECT_EQ(storedValue("palvo.appearanceOverrideMigrationVersion"), PlistValue(1));
    EXPECT_EQ(storedValue("palvo.userOverriddenAppearanceKeys"), PlistValue(QStringList { "palvo.windowTintOpacity" }));

    // Once only: a later start leaves the set as stored.
    prefs().clearAppearanceOverrides();
    EXPECT_TRUE(restart().userOverriddenAppearanceKeys().empty());
}

TEST_F(SettingsStore, EverySettingLoadsItsDefaultFromAnEmptyDomain)
{
    auto& p = prefs();
    // The total is fixed on purpose: adding or removing a setting has to change this number as
    // well.
    EXPECT_EQ(p.settings().size(), 124u);
    EXPECT_EQ(p.tileVerticalPadding(), 8);
    EXPECT_EQ(p.windowCornerRadius(), 24);
    EXPECT_EQ(p.windowTintOpacity(), 0.22);
    EXPECT_EQ(p.windowSpaceBehavior(), DockWindowSpaceBehavior::allSpaces);
    EXPECT_EQ(p.widgetHoverPreviewDelay(), 1.0);
    EXPECT_FALSE(p.lyricsServiceAddress());
    EXPECT_FALSE(p.weatherServiceAddress());
    EXPECT_FALSE(p.geocodingServiceAddress());
    EXPECT_EQ(p.launchpadShortcut(), KeyboardShortcut::unset());
    EXPECT_EQ(p.windowSwitcherShortcut(), KeyboardShortcut::optionTab());
    EXPECT_EQ(p.launchpadColumnSpacing(), 96);
    EXPECT_EQ(p.hidesSystemDock(), true);
    EXPECT_EQ(p.opensAtLogin(), false);
    EXPECT_FALSE(p.isApplyingProfile());
    // Nothing but the migration's two keys is written by a load.
    EXPECT_EQ(test::storedDefaults().size(), 2u);
}

} // namespace
} // namespace palvo
