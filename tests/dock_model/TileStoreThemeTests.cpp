/*
 * Checks how TileStore merges the layout insertions of the active theme into a list of tiles, and
 * how one insertion turns into tile content. The list tests install a simulated desktop, activate
 * a theme layout and then pass a fixed four-tile list to the store. The layout is not an argument
 * of that call, so activation has to come first. The last test needs neither desktop nor theme,
 * because it calls static functions directly.
 */
#include "tests/dock_model/TileStoreTestSupport.h"

#include "tests/support/TestThemes.h"
#include "themes/ThemeManager.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// The order matters: expected lists and the index lookup below rely on it. Application tiles carry
// both a tile identifier and a bundle identifier, so an anchor can be tried in either form.
const QList<Tile> kTiles {
    { "pinned:com.apple.finder", AppTile { "com.apple.finder", "Finder", std::nullopt } },
    { "pinned:app:com.apple.Safari", AppTile { "com.apple.Safari", "Safari", std::nullopt } },
    { "divider:trailing", TileContent::divider() },
    { "trailing:trash", TileContent::trash() },
};

} // namespace

TEST(TileStoreTheme, WithoutInsertionsTheListIsUnchanged)
{
    auto desktop = SimDesktopBuilder().install();
    TileStore& store = TileStore::shared();
    // Has to run before the first activation below, while no theme is active.
    EXPECT_EQ(store.applyThemeInsertions(kTiles), kTiles) << "no active theme";
    // Three ways to insert nothing: no layout, a default layout, and a layout whose insertion list
    // is present but empty.
    for (const std::optional<ThemeLayout>& layout :
        { std::optional<ThemeLayout>(), std::optional<ThemeLayout>(ThemeLayout {}), std::optional<ThemeLayout>(ThemeLayout { std::vector<ThemeLayoutInsertion> {} }) }) {
        activateThemeWithLayout(layout);
        EXPECT_EQ(store.applyThemeInsertions(kTiles), kTiles);
    }
    // The anchor exists in kTiles but not in the empty list passed next, so the spacer is dropped
    // rather than appended.
    activateThemeWithLayout(ThemeLayout { std::vector { insertion("spacer", "trailing:trash") } });
    EXPECT_TRUE(store.applyThemeInsertions({}).isEmpty());
}

TEST(TileStoreTheme, InsertionsFindTheirAnchorsInTheGrowingList)
{
    auto desktop = SimDesktopBuilder().install();
    TileStore& store = TileStore::shared();
    struct Case {
        const char* name;
        std::vector<ThemeLayoutInsertion> insertions;
        QStringList expected;
    };
    const QString finder = "pinned:com.apple.finder";
    const QString safari = "pinned:app:com.apple.Safari";
    // An inserted tile is named "theme:insert:", its index in the layout, then its kind.
    // Insertions apply one by one to the list built so far: the spacer lands right after Finder,
    // then the divider takes that same place and pushes the spacer back. In the last case indexes
    // 0 to 2 are skipped, and the weather widget still gets 3.
    const Case cases[] = {
        { "after a tile", { insertion("spacer", finder) }, { finder, "theme:insert:0:spacer", safari, "divider:trailing", "trailing:trash" } },
        { "before a tile", { insertion("divider", std::nullopt, "trailing:trash") }, { finder, safari, "divider:trailing", "theme:insert:0:divider", "trailing:trash" } },
        { "after wins over before", { insertion("flexibleSpacer", safari, finder) },
            { finder, safari, "theme:insert:0:flexibleSpacer", "divider:trailing", "trailing:trash" } },
        { "a missing after anchor skips, whatever before says", { insertion("spacer", "pinned:nothing", finder) },
            { finder, safari, "divider:trailing", "trailing:trash" } },
        { "neither anchor", { insertion("spacer", std::nullopt) }, { finder, safari, "divider:trailing", "trailing:trash" } },
        { "an application's bundle identifier", { insertion("spacer", "com.apple.Safari") },
            { finder, safari, "theme:insert:0:spacer", "divider:trailing", "trailing:trash" } },
        { "two after the same anchor end up reversed", { insertion("spacer", finder), insertion("divider", finder) },
            { finder, "theme:insert:1:divider", "theme:insert:0:spacer", safari, "divider:trailing", "trailing:trash" } },
        { "an earlier insertion as anchor", { insertion("spacer", finder), insertion("divider", "theme:insert:0:spacer") },
            { finder, "theme:insert:0:spacer", "theme:insert:1:divider", safari, "divider:trailing", "trailing:trash" } },
        { "skipped insertions still count", { insertion("Spacer", finder), insertion("external:not.loaded", finder), insertion("bogus", finder),
            insertion("weather", safari) },
            { finder, safari, "theme:insert:3:weather", "divider:trailing", "trailing:trash" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        activateThemeWithLayout(ThemeLayout { c.insertions });
        EXPECT_EQ(ids(store.applyThemeInsertions(kTiles)), c.expected);
    }
}

TEST(TileStoreTheme, WidgetInsertionsUseTheirRegistration)
{
    struct Case {
        const char* kind;
        std::optional<qint64> span;
        std::optional<WidgetTile> expected;
    };
    // A span the kind does not accept falls back to the default of that kind: 7 gives three for
    // the calendar, 0 gives two for search. Unknown kinds give no content, even with a span.
    const Case cases[] = {
        { "calendar", std::nullopt, WidgetTile { "com.apple.iCal:calendar", "Calendar", WidgetKind::calendar(), "com.apple.iCal", TileSpan::three } },
        { "calendar", 2, WidgetTile { "com.apple.iCal:calendar", "Calendar", WidgetKind::calendar(), "com.apple.iCal", TileSpan::two } },
        { "calendar", 7, WidgetTile { "com.apple.iCal:calendar", "Calendar", WidgetKind::calendar(), "com.apple.iCal", TileSpan::three } },
        { "search", 0, WidgetTile { "verinalt.Palvo.search:search", "Search", WidgetKind::search(), "verinalt.Palvo.search", TileSpan::two } },
        { "external:not.loaded", 1, std::nullopt },
        { "divide", std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        const auto content = TileStore::tileContentForThemeInsertion(insertion(c.kind, QString(), std::nullopt, c.span));
        if (!c.expected) {
            EXPECT_FALSE(content) << c.kind;
            continue;
        }
        // Asserts rather than expects, because the next line dereferences the widget.
        ASSERT_TRUE(content && content->widget()) << c.kind;
        EXPECT_EQ(*content->widget(), *c.expected) << c.kind;
    }
    EXPECT_EQ(TileStore::tileContentForThemeInsertion(insertion("spacer", QString())), TileContent::spacer());
    // The tile's own identifier is "pinned:com.apple.finder", so this match comes from the bundle
    // identifier.
    EXPECT_EQ(TileStore::indexOfTile(kTiles, "com.apple.finder"), 0) << "the Finder's application tile, by bundle identifier";
    EXPECT_FALSE(TileStore::indexOfTile(kTiles, "com.apple.Mail"));
}
