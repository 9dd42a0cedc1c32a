/*
 * Checks how the faces of dock tiles are laid out (application icons, minimized windows, badges,
 * placeholders, tooltips, dividers) and how some of them announce changes. Layout tests pass sizes
 * and flags to free functions and compare the results with numbers worked out by hand, often for a
 * 48-point tile. View-model tests feed one object a series of updates and then read its properties
 * or count its signals, so there the order of the updates matters.
 */
#include "tiles/TileFaces.h"
#include "tiles/TileFaceModels.h"
#include "tiles/TileTooltipPopoverPresenter.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

using namespace palvo;

namespace {

// Compares the four numbers apart, with EXPECT rather than ASSERT, so one failure still shows how
// the others came out. The tolerance is needed because values such as 38.4 have no exact binary
// form.
void expectRect(const Rect& actual, const Rect& expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

} // namespace

TEST(TileFaces, ApplicationFaceLayout)
{
    struct Case {
        const char* what;
        AppTileFaceInputs inputs;
        Rect image;
        bool fills;
        double opacity;
        std::optional<Rect> circle;
    };
    const Size square { 48, 48 };
    // A fraction is measured on the full 48 points, also in a circle: 0.1 × 48 = 4.8, which leaves
    // 48 - 2 × 4.8 = 38.4. With the circle inset by 4 the picture starts at 4 + 4.8 = 8.8 and is
    // 48 - 2 × 8.8 = 30.4 wide. A fraction of zero gives the same 4-point inset as none, so it
    // does not bring the override to the tile's edge.
    const QList<Case> cases {
        { "rounded, own icon: fits the square", { square, DockClipShape::rounded, 4, false, std::nullopt, false }, { 0, 0, 48, 48 }, false, 1, std::nullopt },
        { "hidden application: dimmed", { square, DockClipShape::rounded, 4, false, std::nullopt, true }, { 0, 0, 48, 48 }, false, 0.5, std::nullopt },
        // a = 6: the icon fills 51 × 51 inside a 36 × 36 circle.
        { "circle, own icon: enlarged past its margin", { square, DockClipShape::circle, 4, false, std::nullopt, false }, { -1.5, -1.5, 51, 51 }, true, 1, Rect { 6, 6, 36, 36 } },
        // a = -16: the override is fit into 40 × 40.
        { "rounded, override without fraction", { square, DockClipShape::rounded, 4, true, std::nullopt, false }, { 4, 4, 40, 40 }, false, 1, std::nullopt },
        { "override with fraction 0.1: padded 4.8", { square, DockClipShape::rounded, 4, true, 0.1, false }, { 4.8, 4.8, 38.4, 38.4 }, false, 1, std::nullopt },
        { "circle with fraction: padded inside the inset circle", { square, DockClipShape::circle, 4, true, 0.1, false }, { 8.8, 8.8, 30.4, 30.4 }, true, 1, Rect { 4, 4, 40, 40 } },
        { "zero fraction: compensated", { square, DockClipShape::rounded, 4, true, 0.0, false }, { 4, 4, 40, 40 }, false, 1, std::nullopt },
    };
    for (const Case& c : cases) {
        const AppTileFaceLayout layout = appTileFaceLayout(c.inputs);
        expectRect(layout.imageRect, c.image, c.what);
        EXPECT_EQ(layout.fills, c.fills) << c.what;
        EXPECT_EQ(layout.opacity, c.opacity) << c.what;
        EXPECT_EQ(layout.circleRect.has_value(), c.circle.has_value()) << c.what;
        // Both sides are tested before they are dereferenced; when just one has a circle, the line
        // above has reported it already.
        if (layout.circleRect && c.circle)
            expectRect(*layout.circleRect, *c.circle, c.what);
    }

    EXPECT_EQ(appTilePaddingFraction(0.1, true, 0.2), 0.1) << "the tile's own fraction wins";
    // Without a fraction of its own the tile takes the user's, provided the flag is set. Otherwise
    // the result is empty, which is not the same as 0.
    EXPECT_EQ(appTilePaddingFraction(std::nullopt, true, 0.2), 0.2);
    EXPECT_EQ(appTilePaddingFraction(std::nullopt, false, 0.2), std::nullopt) << "the user's fraction needs an icon in the settings";
}

TEST(TileFaces, MinimizedWindowFaceLayout)
{
    // The layer is 48 - 2 × 4 = 40 wide and 0.8 × 48 = 38.4 tall, which centres it at y = (48 -
    // 38.4) / 2 = 4.8. The picture lies 2 points further in on each side: 36 by 34.4.
    const MinimizedWindowFaceLayout layout = minimizedWindowFaceLayout({ 48, 48 }, 0);
    expectRect(layout.previewLayerRect, { 4, 4.8, 40, 38.4 }, "preview layer: 0.8 of the height, inset 4 at the sides");
    expectRect(layout.previewImageRect, { 6, 6.8, 36, 34.4 }, "preview image");
    EXPECT_NEAR(layout.previewCornerRadius, 2.304, 1e-9);
    EXPECT_NEAR(layout.symbolSize, 16.128, 1e-9);
    // s = 12.8, padded 5, at the bottom-trailing corner, moved by (2, 2).
    expectRect(layout.appIconRect, { 28.2, 32.2, 12.8, 12.8 }, "application icon");
    // With fraction 0, x is counted from the layer's right edge, 44 - 12.8 - 5 + 2 = 28.2, but y
    // from the tile's bottom, 48 - 12.8 - 5 + 2 = 32.2. The fraction takes another 12.8 × 0.25 =
    // 3.2 from both and leaves the icon's size alone.
    expectRect(minimizedWindowFaceLayout({ 48, 48 }, 0.25).appIconRect, { 25, 29, 12.8, 12.8 }, "padded by s × f more");
    EXPECT_NEAR(layout.appIconCornerRadius, 0.22 * 12.8, 1e-9);

    // The window symbol: 0.78 as tall as wide, centred in the preview layer.
    expectRect(layout.symbolRect, { 4 + (40 - 16.128) / 2, 4.8 + (38.4 - 16.128 * 0.78) / 2, 16.128, 16.128 * 0.78 }, "symbol");
    EXPECT_NEAR(layout.symbolCornerRadius, 0.12 * 16.128, 1e-9);
    EXPECT_NEAR(layout.symbolBorderWidth, 0.08 * 16.128, 1e-9);
    EXPECT_NEAR(layout.symbolInnerInset, 2 * 0.08 * 16.128, 1e-9);
    EXPECT_NEAR(layout.symbolInnerCornerRadius, 0.06 * 16.128, 1e-9);
    // In proportion the symbol of a 12-point face is 16.128 / 4 = 4.032 wide and its border 0.08 ×
    // 4.032 = 0.32, which is raised to 1.
    EXPECT_EQ(minimizedWindowFaceLayout({ 12, 12 }, 0).symbolBorderWidth, 1) << "a border is never thinner than 1";
}

TEST(TileFaces, TheBadgeCapsuleIsTheTextWithItsPaddingButNeverNarrowerThanTall)
{
    DockBadgeViewModel badge;
    badge.update("3", Rect(0, 0, 48, 48));
    const double b = 0.285 * 48;
    struct Case {
        double textWidth;
        double width;
    };
    // The padding is 0.28 × 13.68 = 3.83 on each side. A text of 5 needs 12.66 and gets the
    // height, 13.68, as its width; a text of 30 gets 37.66; a negative width also ends at 13.68.
    for (const Case& c : { Case { 5, b }, Case { 30, 30 + 2 * 0.28 * b }, Case { -3, b } }) {
        SCOPED_TRACE(c.textWidth);
        badge.setTextWidth(c.textWidth);
        EXPECT_NEAR(badge.badgeWidth(), c.width, 1e-9);
        EXPECT_NEAR(badge.leadingX(), badge.trailingX() - c.width, 1e-9) << "it grows toward the leading side";
    }
}

// A tile without a badge keeps its hidden capsule as it is while the tile changes size
// (a magnified dock resizes every tile at every frame); a text that comes later is laid
// out at the tile's size of that moment.
TEST(TileFaces, ABadgeWithoutTextFollowsNoSizeUntilATextComes)
{
    DockBadgeViewModel badge;
    badge.update(QString(), Rect(0, 0, 48, 48));
    // The spy comes after the first update, so whatever that one announced is not counted.
    QSignalSpy changes(&badge, &DockBadgeViewModel::changed);
    for (double side : { 52.0, 60.0, 64.0 })
        badge.update(QString(), Rect(0, 0, side, side));
    EXPECT_EQ(changes.count(), 0);

    // Text and size change together and still give one signal. The height has to be 0.285 × 64 =
    // 18.24; a capsule left at the first 48 points would give 13.68.
    badge.update("3", Rect(0, 0, 64, 64));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_NEAR(badge.badgeHeight(), 0.285 * 64, 1e-9);
    badge.update("3", Rect(0, 0, 56, 56));
    EXPECT_NEAR(badge.badgeHeight(), 0.285 * 56, 1e-9) << "a shown badge follows every size";
}

TEST(TileFaces, APlaceholdersMembersAndTitleScaleWithTheFace)
{
    PlaceholderTileViewModel face;
    struct Case {
        Size size;
        double member;
        double spacing;
        double title;
    };
    // Members are 0.36 and gaps 0.06 of the side, without limits. The title's 0.22 gives 10.56 at
    // 48, but 22 at 100 is cut to 13 and 4.4 at 20 is raised to 8.
    for (const Case& c : { Case { { 48, 48 }, 17.28, 2.88, 10.56 }, Case { { 100, 100 }, 36, 6, 13 }, Case { { 20, 20 }, 7.2, 1.2, 8 } }) {
        SCOPED_TRACE(c.size.width);
        PlaceholderTileViewModel::Inputs in;
        in.size = c.size;
        face.update(in);
        EXPECT_NEAR(face.memberIconSize(), c.member, 1e-9);
        EXPECT_NEAR(face.memberSpacing(), c.spacing, 1e-9);
        EXPECT_NEAR(face.titlePixelSize(), c.title, 1e-9) << "0.22 of the height within 8...13";
    }
}

TEST(TileFaces, TheTooltipIsItsTextWithThePaddingInWholePoints)
{
    TileTooltipPopoverPresenter tooltip;
    // The padding adds 20 across and 8 down, and the sums are rounded up: 59.5 becomes 60 and 22.2
    // becomes 23. Rounding 22.2 to the nearest point would leave too little room.
    tooltip.setTextSize({ 39.5, 14.2 });
    EXPECT_EQ(tooltip.contentSize(), QSizeF(60, 23));
    tooltip.setTextSize({ 40, 14 });
    EXPECT_EQ(tooltip.contentSize(), QSizeF(60, 22));
}

TEST(TileFaces, BadgeDisplayTexts)
{
    // Texts of up to four characters stay as they are, so 1234 is shown while +1000, with five,
    // becomes 999+. A longer text that reads as a whole number above 999 becomes 999+, even with
    // more digits than a 64-bit integer holds. The other long texts are cut to four characters:
    // 00999 is just 999, -12345 is below the limit, and the space in 12 345 keeps it from being a
    // number.
    const QList<std::pair<QString, QString>> cases {
        { "7", "7" }, { "1234", "1234" }, { "12345", "999+" }, { "+1000", "999+" }, { "00999", "0099" }, { "Hello", "Hell" },
        { "", "" }, { "-12345", "-123" }, { "99999999999999999999999", "999+" }, { "12 345", "12 3" },
        { QString::fromUtf8("🔥🔥"), QString::fromUtf8("🔥🔥") },
        { QString::fromUtf8("🔥🔥🔥🔥🔥"), QString::fromUtf8("🔥🔥🔥🔥") }, // characters, not code units
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(dockBadgeDisplayText(text), shown) << text.toStdString();
}

TEST(TileFaces, BadgeSizes)
{
    const DockBadgeLayout large = dockBadgeLayout("3", { 48, 48 });
    EXPECT_NEAR(large.height, 13.68, 1e-9);
    EXPECT_NEAR(large.fontSize, 8.4816, 1e-9);
    EXPECT_NEAR(large.horizontalPadding, 0.28 * 13.68, 1e-9);
    EXPECT_NEAR(large.topTrailing.x, 48 + 0.05 * 13.68, 1e-9);
    EXPECT_NEAR(large.topTrailing.y, 0.3 * 13.68, 1e-9);
    EXPECT_NEAR(large.shadowRadius, 0.08 * 13.68, 1e-9);
    EXPECT_NEAR(large.shadowOffsetY, 0.5, 1e-9);

    // 0.285 × 20 = 5.7 is raised to 8. The shadow would then be 0.08 × 8 = 0.64, which has its own
    // lower limit of 1.
    const DockBadgeLayout small = dockBadgeLayout("3", { 20, 20 });
    EXPECT_EQ(small.height, 8) << "never below 8";
    EXPECT_EQ(small.shadowRadius, 1);
    EXPECT_NEAR(dockBadgeLayout("3", { 48, 64 }).height, 13.68, 1e-9) << "the shorter side decides";
}

TEST(TileFaces, DividerSegments)
{
    const Rect canvas { 0, 0, 300, 64 };
    // Puts the middle of a 24-point divider at x, because the middle decides: the one at 100
    // starts at 88, in the first third, and still counts as centre.
    auto at = [](double x) { return Rect(x - 12, 0, 24, 64); };
    EXPECT_EQ(dividerSegment(at(50), canvas, false), DividerSegment::left);
    EXPECT_EQ(dividerSegment(at(100), canvas, false), DividerSegment::center) << "one third is the centre";
    EXPECT_EQ(dividerSegment(at(150), canvas, false), DividerSegment::center);
    EXPECT_EQ(dividerSegment(at(200), canvas, false), DividerSegment::right) << "two thirds is the right";
    EXPECT_EQ(dividerSegment(at(50), Rect(), false), DividerSegment::center) << "no canvas yet";
    EXPECT_EQ(dividerSegment(Rect(0, 20, 64, 24), Rect(0, 0, 64, 600), true), DividerSegment::left) << "the top end of a side dock";
}

// A divider moves at every step of magnification: its face is announced only when what
// it draws changed.
TEST(TileFaces, ADividerFaceIsAnnouncedWhenWhatItDrawsChanges)
{
    DividerTileViewModel face;
    int announced = 0;
    QObject::connect(&face, &DividerTileViewModel::changed, [&] { ++announced; });
    DividerTileViewModel::Inputs in;
    in.face.frame = { 24, 64 };
    in.face.paddingFraction = 0.25;
    in.color = Qt::gray;
    in.canvasFrame = Rect(0, 0, 300, 64);
    in.windowFrame = Rect(140, 0, 24, 64);
    face.update(in);
    EXPECT_EQ(announced, 1) << "the first face";

    // The steps build on each other, since they edit the same inputs. Moving to 146 leaves the
    // middle at 158, in the centre third; moving to 20 puts it at 32, in the left one. Without
    // images the segment has no effect on what is drawn, so neither move may announce.
    struct Step {
        const char* what;
        std::function<void(DividerTileViewModel::Inputs&)> change;
        bool announces;
    } steps[] = {
        { "moved within its segment", [](auto& i) { i.windowFrame = Rect(146, 0, 24, 64); }, false },
        { "moved into another segment, with no images", [](auto& i) { i.windowFrame = Rect(20, 0, 24, 64); }, false },
        { "another colour", [](auto& i) { i.color = Qt::red; }, true },
        { "another opacity", [](auto& i) { i.opacity = 0.5; }, true },
        { "a taller frame", [](auto& i) { i.face.frame = { 24, 80 }; }, true },
    };
    for (const Step& step : steps) {
        announced = 0;
        step.change(in);
        face.update(in);
        EXPECT_EQ(announced, step.announces ? 1 : 0) << step.what;
    }
    // By now the inputs hold all the changes together: still red from the third step, with a frame
    // 80 tall from the last.
    EXPECT_EQ(face.color(), QColor(Qt::red));
    EXPECT_EQ(face.lineRect().height(), dividerFaceLayout(in.face).lineRect.height());
}

// A magnified tile resizes its face at every frame: the Trash and minimized-window faces
// announce a new size apart from what they show, so that their pictures' bindings stay put.
TEST(TileFaces, TrashAndMinimizedWindowFacesAnnounceASizeApartFromWhatTheyShow)
{
    TrashTileViewModel trash;
    TrashTileViewModel::Inputs bin;
    bin.offered = { 48, 48 };
    trash.update(bin);
    MinimizedWindowTileViewModel window;
    MinimizedWindowTileViewModel::Inputs minimized;
    minimized.window.bundleIdentifier = "com.example.viewer";
    minimized.offered = { 48, 48 };
    window.update(minimized);

    struct Announced {
        int look = 0;
        int geometry = 0;
    } trashAnnounced, windowAnnounced;
    QObject::connect(&trash, &TrashTileViewModel::changed, [&] { ++trashAnnounced.look; });
    QObject::connect(&trash, &TrashTileViewModel::geometryChanged, [&] { ++trashAnnounced.geometry; });
    QObject::connect(&window, &MinimizedWindowTileViewModel::changed, [&] { ++windowAnnounced.look; });
    QObject::connect(&window, &MinimizedWindowTileViewModel::geometryChanged, [&] { ++windowAnnounced.geometry; });
    // Taken at 48 points and compared after the resize: a source that carried the size would
    // differ and make the picture load again during magnification.
    const QUrl binSource = trash.iconSource();
    const QUrl appIconSource = window.appIconSource();

    bin.offered = { 64, 64 };
    trash.update(bin);
    minimized.offered = { 64, 64 };
    window.update(minimized);
    EXPECT_EQ(trash.iconRect(), QRectF(0, 0, 64, 64));
    EXPECT_EQ(trash.iconSource(), binSource);
    EXPECT_EQ(window.appIconSource(), appIconSource);
    EXPECT_EQ(trashAnnounced.look, 0);
    EXPECT_EQ(trashAnnounced.geometry, 1);
    EXPECT_EQ(windowAnnounced.look, 0);
    EXPECT_EQ(windowAnnounced.geometry, 1);

    // What they show, at the same size.
    bin.isEmpty = false;
    trash.update(bin);
    minimized.hasPreview = true;
    window.update(minimized);
    EXPECT_NE(trash.iconSource(), binSource);
    EXPECT_TRUE(window.hasPreview());
    EXPECT_EQ(trashAnnounced.look, 1);
    EXPECT_EQ(trashAnnounced.geometry, 1);
    EXPECT_EQ(windowAnnounced.look, 1);
    EXPECT_EQ(windowAnnounced.geometry, 1);
}

TEST(TileFaces, DividerLayout)
{
    struct Case {
        const char* what;
        DividerFaceInputs inputs;
        double padding;
        Rect line;
    };
    auto bottom = [](double fraction, double offset) {
        DividerFaceInputs in;
        in.frame = { 24, 64 };
        in.paddingFraction = fraction;
        in.offset = offset;
        return in;
    };
    auto side = [](double offset) {
        DividerFaceInputs in;
        in.frame = { 64, 24 };
        in.vertical = true;
        in.offset = offset;
        return in;
    };
    // The fraction is held within 0 to 0.5, and in these rows the padding is that times 48: 0.25
    // gives 12, 0.8 gives 24. The line lies in the middle, at (24 - 1) / 2 = 11.5, and is 64 - 2 ×
    // 12 = 40 long. An offset moves it and keeps its length.
    const QList<Case> cases {
        { "bottom: a 1-point line inset by a quarter tile", bottom(0.25, 0), 12, { 11.5, 12, 1, 40 } },
        { "fraction above 0.5 is 0.5", bottom(0.8, 0), 24, { 11.5, 24, 1, 16 } },
        { "negative fraction is 0", bottom(-1, 0), 0, { 11.5, 0, 1, 64 } },
        { "offset 4 moves a bottom divider up", bottom(0.25, 4), 12, { 11.5, 8, 1, 40 } },
        { "side dock: horizontal line", side(0), 12, { 12, 11.5, 40, 1 } },
        { "offset 4 moves a side divider right", side(4), 12, { 16, 11.5, 40, 1 } },
    };
    for (const Case& c : cases) {
        const DividerFaceLayout layout = dividerFaceLayout(c.inputs);
        EXPECT_DOUBLE_EQ(layout.crossAxisPadding, c.padding) << c.what;
        expectRect(layout.lineRect, c.line, c.what);
    }

    DividerFaceInputs mirrored = bottom(0.25, 0);
    mirrored.mirrored = true;
    mirrored.imageScale = 0.1;
    const DividerFaceLayout image = dividerFaceLayout(mirrored);
    // The limit applies before the sign is put on; otherwise -0.1 would be raised to +0.25 and the
    // mirroring lost. Mirroring flips x and leaves y as it is.
    EXPECT_EQ(image.imageScaleX, -0.25) << "mirrored, and never below 0.25";
    EXPECT_EQ(image.imageScaleY, 0.25);
    expectRect(image.imageBox, { 0, 12, 24, 40 }, "padded above and below");
    // The box keeps its 24 × 40 shape around the frame's centre (32, 12), hence x = 32 - 12 = 20
    // and y = 12 - 20 = -8. Turned by 90 degrees it covers 40 × 24 from (12, 0), inside the 64 ×
    // 24 frame.
    const DividerFaceLayout turned = dividerFaceLayout(side(0));
    EXPECT_EQ(turned.imageRotation, 90);
    expectRect(turned.imageBox, { 20, -8, 24, 40 }, "laid out for a horizontal dock, then turned about the centre");
}
