/*
 * Checks the functions that decide what is drawn around a dock tile: the running indicator's
 * scale, size and place, the hover background, the badge text and the icon shadow. Most tests walk
 * a table of inputs and expected results and print the failing case, so a new rule usually means a
 * new row. Small helpers build application and folder tiles and a badge lookup, which the tests
 * pass in together with predicates, so no running application is needed. The numeric tests build
 * on one another: the placement cases rely on the scale and size rules tested before them.
 */
#include "tiles/TileDecorations.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <limits>

using namespace palvo;

namespace {

// The bundle string fills both of the first two fields, so the predicates and the badge lookup
// below can match a tile by the same text.
AppTile app(const QString& bundle) { return AppTile { bundle, bundle, std::nullopt }; }

AppFolderTile folder(const QStringList& members)
{
    AppFolderTile result { "folder", "Work", {} };
    // Order and repeats are kept, so a folder can list the same bundle twice, as the saturation
    // case for badges does.
    for (const QString& member : members)
        result.apps.append(app(member));
    return result;
}

std::function<std::optional<QString>(const QString&)> badgesFrom(QHash<QString, QString> badges)
{
    // The hash is captured by copy because the returned function outlives the parameter.
    return [badges](const QString& bundle) -> std::optional<QString> {
        // QHash::value gives an empty string for a missing key, so this check is what keeps "no
        // badge" apart from "an empty badge".
        if (!badges.contains(bundle))
            return std::nullopt;
        return badges.value(bundle);
    };
}

} // namespace

// The expected scale is the setting, at least 0.25, times tileSize / 48 held between 0.5 and 1.
// For example, 0.25 at 24 gives 0.25 × 0.5 = 0.125, and 2 at 24 gives 2 × 0.5 = 1.
TEST(TileDecorations, IndicatorScale)
{
    struct Case {
        double setting, tileSize, s;
    };
    const QList<Case> cases {
        { 1, 12, 0.5 },      // the factor stops at 0.5, not 0.25
        { 1, 36, 0.75 },
        { 1, 48, 1 },
        { 1, 60, 1 },        // never above 1
        { 0.1, 48, 0.25 },   // a stored 0.1 counts as 0.25
        { 0.25, 24, 0.125 },
        { 2, 24, 1 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(indicatorScale(c.setting, c.tileSize), c.s) << c.setting << " at " << c.tileSize;
}

TEST(TileDecorations, IndicatorSizesPerShapeAndOrientation)
{
    using S = DockTileIndicatorShape;
    struct Case {
        S shape;
        Size horizontal, vertical;
    };
    // At scale 2 a dot of 4 becomes 8 and a pill of 12 × 4 becomes 24 × 8. The underline's length
    // is the tile size itself, so it stays 48 while its thickness doubles to 8. The vertical form
    // swaps width and height.
    const QList<Case> cases {
        { S::none, { 0, 0 }, { 0, 0 } },
        { S::dot, { 8, 8 }, { 8, 8 } },
        { S::pill, { 24, 8 }, { 8, 24 } },
        { S::underline, { 48, 8 }, { 8, 48 } },
        { S::image, { 40, 20 }, { 20, 40 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(indicatorSize(c.shape, 2, 48, false), c.horizontal) << rawValue(c.shape).toStdString();
        EXPECT_EQ(indicatorSize(c.shape, 2, 48, true), c.vertical) << rawValue(c.shape).toStdString();
    }
}

TEST(TileDecorations, IndicatorPlacementOnEachEdge)
{
    using E = ResolvedDockWindowPosition;
    struct Case {
        const char* what;
        E edge;
        DockTileIndicatorShape shape;
        double scale, offset, tileSize;
        Size frame;
        // The expected rect is x, y, width and height, with y growing downward. The bottom dot is
        // centred at x = (48 - 4) / 2 = 22 and sits at y = 64 - 4 - 2 - 4 = 54. A user offset of 3
        // moves it further inward, to 51.
        Rect rect;
    };
    // Dot s = 1: 4 × 4, padded 2 on the dock's edge, moved 4 (half the padding of 8) inward.
    const QList<Case> cases {
        { "bottom dot", E::bottom, DockTileIndicatorShape::dot, 1, 0, 48, { 48, 64 }, { 22, 54, 4, 4 } },
        { "left dot", E::left, DockTileIndicatorShape::dot, 1, 0, 48, { 64, 48 }, { 6, 22, 4, 4 } },
        { "right dot", E::right, DockTileIndicatorShape::dot, 1, 0, 48, { 64, 48 }, { 54, 22, 4, 4 } },
        { "left pill", E::left, DockTileIndicatorShape::pill, 1, 0, 48, { 64, 48 }, { 6, 18, 4, 12 } },
        { "left underline", E::left, DockTileIndicatorShape::underline, 1, 0, 48, { 64, 48 }, { 6, 0, 4, 48 } },
        { "bottom, user offset 3", E::bottom, DockTileIndicatorShape::dot, 1, 3, 48, { 48, 64 }, { 22, 51, 4, 4 } },
        // s = 0.125: the padding toward the edge is 1, not 0.
        { "tiny", E::bottom, DockTileIndicatorShape::dot, 0.25, 0, 24, { 24, 40 }, { 11.75, 34.5, 0.5, 0.5 } },
        // s = 1.25: 2 × 1.25 rounds half away from zero to 3.
        { "half rounds up", E::bottom, DockTileIndicatorShape::dot, 1.25, 0, 48, { 48, 64 }, { 21.5, 52, 5, 5 } },
    };
    for (const Case& c : cases) {
        // Fresh settings for each row keep one case's values from leaking into the next.
        TileViewSettings settings;
        settings.edge = c.edge;
        settings.indicatorShape = c.shape;
        settings.indicatorScale = c.scale;
        settings.indicatorOffset = c.offset;
        const RunningIndicatorLayout layout = runningIndicatorLayout(settings, c.tileSize, c.frame);
        EXPECT_EQ(layout.rect, c.rect) << c.what;
    }

    TileViewSettings left;
    left.edge = E::left;
    left.indicatorShape = DockTileIndicatorShape::image;
    const RunningIndicatorLayout image = runningIndicatorLayout(left, 48, { 64, 48 });
    EXPECT_EQ(image.imageRotation, 90) << "an image indicator turns a quarter on a side dock";
    // The box is the image's size before the turn, 20 × 10, while the rect is the space it takes
    // up afterwards, 10 × 20. Both must change together with the rotation.
    EXPECT_EQ(image.imageBox, (Size { 20, 10 }));
    EXPECT_EQ(image.rect.size, (Size { 10, 20 }));
    left.edge = E::bottom;
    EXPECT_EQ(runningIndicatorLayout(left, 48, { 48, 64 }).imageRotation, 0);
}

TEST(TileDecorations, WhichTilesShowAnIndicatorOrABackground)
{
    auto running = [](const QString& bundle) { return bundle == "com.run"; };
    EXPECT_TRUE(showsRunningIndicator(app("com.run"), running));
    EXPECT_FALSE(showsRunningIndicator(app("com.idle"), running));
    EXPECT_TRUE(showsRunningIndicator(folder({ "com.idle", "com.run" }), running));
    // The predicate says yes to everything here, so the false result must come from the kind of
    // tile.
    EXPECT_FALSE(showsRunningIndicator(TileContent::trash(), [](const QString&) { return true; }));
    EXPECT_FALSE(showsRunningIndicator(LaunchpadTile {}, [](const QString&) { return true; }));

    EXPECT_TRUE(isTileFrontmost(folder({ "com.a", "com.front" }), QString("com.front")));
    EXPECT_FALSE(isTileFrontmost(folder({ "com.a" }), QString("com.front")));
    // With no frontmost application, no tile may match.
    EXPECT_FALSE(isTileFrontmost(app("com.a"), std::nullopt));

    EXPECT_TRUE(showsHoverBackground(TileContent::trash()));
    EXPECT_TRUE(showsHoverBackground(StartMenuTile {}));
    EXPECT_FALSE(showsHoverBackground(AppWindow {}));
    EXPECT_FALSE(showsHoverBackground(TileContent::divider()));
    EXPECT_FALSE(showsHoverBackground(SmartStackTile {}));
}

// The whole text must be one optional sign followed by at least one ASCII digit, and the value
// must fit in 64 bits. Anything else gives nullopt rather than 0 or a partly read number.
TEST(TileDecorations, StrictBadgeNumbers)
{
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    // The minimum's magnitude is one more than the maximum, so a parser that reads the digits as a
    // positive number and negates afterwards would overflow on it.
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const QList<std::pair<QString, std::optional<std::int64_t>>> cases {
        { "3", 3 }, { "+2", 2 }, { "-1", -1 }, { "007", 7 }, { "x", std::nullopt }, { "", std::nullopt }, { "+", std::nullopt },
        { " 3", std::nullopt }, { "3 ", std::nullopt }, { "1.5", std::nullopt }, { "0x10", std::nullopt }, { "--1", std::nullopt },
        { QString::fromUtf8("１２"), std::nullopt }, // full-width digits are not digits here
        { "9223372036854775807", max }, { "9223372036854775808", std::nullopt },
        { "-9223372036854775808", min }, { "-9223372036854775809", std::nullopt },
        { "99999999999999999999999999", std::nullopt },
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parseBadgeInteger(text), value) << text.toStdString();
}

// A folder adds up the badges that parse as integers: 3 and +2 give "5", while "x" and the member
// without a badge are skipped. A total that is not positive gives no text, and one that is too
// large stops at the 64-bit maximum instead of wrapping to a negative number.
TEST(TileDecorations, BadgeTexts)
{
    const auto badges = badgesFrom({ { "com.a", "3" }, { "com.b", "x" }, { "com.c", "+2" }, { "com.zero", "0" }, { "com.neg", "-1" },
        { "com.max", "9223372036854775807" }, { "com.mail", "12" } });
    struct Case {
        const char* what;
        TileContent content;
        bool shows;
        std::optional<QString> text;
    };
    const QList<Case> cases {
        { "an application's own", app("com.mail"), true, "12" },
        { "an application without", app("com.none"), true, std::nullopt },
        { "folder: 3, x and +2", folder({ "com.a", "com.b", "com.c", "com.none" }), true, "5" },
        { "folder: 0 and -1", folder({ "com.zero", "com.neg" }), true, std::nullopt },
        { "folder: sums saturate", folder({ "com.max", "com.a", "com.max" }), true, "9223372036854775807" },
        { "badges off", app("com.mail"), false, std::nullopt },
        { "badges off, folder", folder({ "com.a" }), false, std::nullopt },
        { "trash", TileContent::trash(), true, std::nullopt },
        { "launchpad", LaunchpadTile {}, true, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(tileBadgeText(c.content, c.shows, badges), c.text) << c.what;
}

TEST(TileDecorations, IconShadow)
{
    TileViewSettings settings;
    // Default settings carry no colour, and that alone must bring the radius to 0. Once a colour
    // is set, opacity and radius pass through unchanged.
    EXPECT_FALSE(iconShadow(settings).color.has_value());
    EXPECT_EQ(iconShadow(settings).radius, 0) << "no colour: no shadow";
    settings.iconShadowColor = SymbolicColor::system(SystemColor::black);
    settings.iconShadowOpacity = 0.3;
    settings.iconShadowRadius = 6;
    const IconShadow shadow = iconShadow(settings);
    EXPECT_TRUE(shadow.color.has_value());
    EXPECT_EQ(shadow.opacity, 0.3);
    EXPECT_EQ(shadow.radius, 6);
}
