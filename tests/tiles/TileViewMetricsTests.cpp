/*
 * Checks the functions that work out a tile's geometry, names and reactions from plain values.
 * Most geometry cases start from inputsFor, which puts tile content, a frame size and adjusted
 * settings into a TileViewInputs, and tileViewMetrics turns that into sizes, insets, radii and the
 * rectangle of the face. The remaining functions take the content or the tile directly, some with
 * settings or the dock's edge. No desktop or view is set up, so a case depends on nothing but its
 * inputs.
 */
#include "tiles/TileViewMetrics.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// The bundle and name are those of the weather application whatever the kind, so results that
// differ between kinds cannot come from the owner.
WidgetTile widget(WidgetKind kind, TileSpan span)
{
    return WidgetTile { "com.apple.weather:" + widgetKindRawValue(kind), "Weather", kind, "com.apple.weather", span };
}

AppTile metricsApp(const QString& bundle, const QString& name = "App") { return AppTile { bundle, name, std::nullopt }; }

// Starts from default settings and lets the case change just what it is about. The frame is given
// as is and not derived from the settings, so a case must pass one that fits its edge and span,
// such as 96 by 64 for two tiles in a bottom dock.
TileViewInputs inputsFor(TileContent content, Size frame, std::function<void(TileViewSettings&)> adjust = {})
{
    TileViewInputs inputs;
    inputs.tile = Tile { "pinned:x", std::move(content) };
    // The callback is optional, and calling an empty std::function would throw.
    inputs.frameSize = frame;
    if (adjust)
        adjust(inputs.settings);
    return inputs;
}

} // namespace

TEST(TileViewMetrics, SizesInsetsRadiiAndTheFacesPlace)
{
    using E = ResolvedDockWindowPosition;
    // An application that shows a widget must be laid out like the widget, so it has the same
    // expected numbers as the widget of span two below.
    AppTile withWidget = metricsApp("com.apple.weather", "Weather");
    withWidget.displayedWidget = widget(WidgetKind::weather(), TileSpan::two);
    struct Case {
        const char* what;
        TileViewInputs inputs;
        // With the default shape the radius is 0.225 of the tile: 10.8 for 48, 13.5 for 60 and 5.4
        // for 24. A circle takes half the tile, 24 for 48. A widget's own radius is capped at half
        // the shorter side of its face, so 30 becomes 20 on a face 40 high.
        double tileSize, tilePadding, iconPadding, contentInset, faceRadius;
        // The frame less the tile padding on the two sides across the dock, less icon padding and
        // widget inset all round. For the widget of span two in 96 by 64: x is 4, y is 8 + 4 = 12,
        // the width 96 - 8 = 88 and the height 64 - 16 - 8 = 40. In a left dock the 8 moves to x.
        // The trash reports an inset of 4 but its face stays 48 by 48.
        Rect face;
    };
    // The per-span settings are indexed by span less one, so [1] belongs to span two. In the left
    // dock the widget of span two is drawn at span one, which is why that case sets [0]; if [1]
    // were read there, the icon padding of 5 would shrink the face. In the last case a scale of
    // 0.5 halves everything, icon padding included: 48, 8 and 6 become 24, 4 and 3, and the face
    // starts at 4 + 3 = 7.
    const QList<Case> cases {
        { "application, bottom", inputsFor(metricsApp("a"), { 48, 64 }), 48, 8, 0, 0, 10.8, { 0, 8, 48, 48 } },
        { "divider: no tile padding", inputsFor(TileContent::divider(), { 24, 64 }), 48, 0, 0, 0, 10.8, { 0, 0, 24, 64 } },
        { "trash: inset 3/32 of the tile", inputsFor(TileContent::trash(), { 48, 64 }), 48, 8, 0, 4, 10.8, { 0, 8, 48, 48 } },
        { "launchpad: centred", inputsFor(LaunchpadTile { "pinned:launchpad", "Launchpad" }, { 48, 64 }), 48, 8, 0, 0, 10.8, { 0, 8, 48, 48 } },
        { "widget of span two", inputsFor(widget(WidgetKind::weather(), TileSpan::two), { 96, 64 }), 48, 8, 0, 4, 10.8, { 4, 12, 88, 40 } },
        { "application showing a widget", inputsFor(withWidget, { 96, 64 }), 48, 8, 0, 4, 10.8, { 4, 12, 88, 40 } },
        { "theme's widget padding", inputsFor(widget(WidgetKind::weather(), TileSpan::two), { 96, 64 },
              [](TileViewSettings& s) { s.widgetContentPadding[1] = 6; }), 48, 8, 0, 6, 10.8, { 6, 14, 84, 36 } },
        { "widget corner radius capped at half", inputsFor(widget(WidgetKind::weather(), TileSpan::two), { 96, 64 },
              [](TileViewSettings& s) { s.widgetCornerRadius[1] = 30; }), 48, 8, 0, 4, 20, { 4, 12, 88, 40 } },
        { "widget that ignores the icon padding", inputsFor(widget(WidgetKind::weather(), TileSpan::two), { 96, 64 },
              [](TileViewSettings& s) { s.tileIconPadding = 5; s.widgetIgnoresAddedPaddings[1] = true; }), 48, 8, 0, 4, 10.8, { 4, 12, 88, 40 } },
        { "left dock: padded across, widget at span one", inputsFor(widget(WidgetKind::weather(), TileSpan::two), { 64, 48 },
              [](TileViewSettings& s) { s.edge = E::left; s.tileIconPadding = 5; s.widgetIgnoresAddedPaddings[0] = true; }), 48, 8, 0, 4, 10.8, { 12, 4, 40, 40 } },
        { "application, left dock", inputsFor(metricsApp("a"), { 64, 48 }, [](TileViewSettings& s) { s.edge = E::left; }), 48, 8, 0, 0, 10.8, { 8, 0, 48, 48 } },
        { "circle clip", inputsFor(metricsApp("a"), { 48, 64 }, [](TileViewSettings& s) { s.clipShape = DockClipShape::circle; }), 48, 8, 0, 0, 24, { 0, 8, 48, 48 } },
        { "rendered size wins", [] { auto i = inputsFor(metricsApp("a"), { 60, 76 }); i.renderedTileSize = 60; return i; }(), 60, 8, 0, 0, 13.5, { 0, 8, 60, 60 } },
        { "content scale and icon padding", inputsFor(metricsApp("a"), { 24, 32 }, [](TileViewSettings& s) { s.contentScale = 0.5; s.tileIconPadding = 6; }),
            24, 4, 3, 0, 5.4, { 3, 7, 18, 18 } },
    };
    for (const Case& c : cases) {
        const TileViewMetrics m = tileViewMetrics(c.inputs);
        EXPECT_DOUBLE_EQ(m.tileSize, c.tileSize) << c.what;
        EXPECT_DOUBLE_EQ(m.tilePadding, c.tilePadding) << c.what;
        EXPECT_DOUBLE_EQ(m.iconPadding, c.iconPadding) << c.what;
        EXPECT_DOUBLE_EQ(m.contentInset, c.contentInset) << c.what;
        // The radius is a product with a fraction that binary numbers cannot hold exactly, hence
        // the small tolerance.
        EXPECT_NEAR(m.faceCornerRadius, c.faceRadius, 1e-9) << c.what;
        EXPECT_EQ(m.faceRect, c.face) << c.what;
    }
}

TEST(TileViewMetrics, WidgetSpansAndDropHighlightRadius)
{
    TileViewSettings bottom;
    TileViewSettings compact;
    compact.compactsWidgets = true;
    TileViewSettings right;
    right.edge = ResolvedDockWindowPosition::right;
    const TileContent wide = widget(WidgetKind::weather(), TileSpan::three);
    EXPECT_EQ(renderedWidgetSpan(wide, bottom), TileSpan::three);
    // Compact widgets and a dock at the side both reduce three tiles to one. Content that shows no
    // widget has no span at all, which is not the same as a span of one.
    EXPECT_EQ(renderedWidgetSpan(wide, compact), TileSpan::one);
    EXPECT_EQ(renderedWidgetSpan(wide, right), TileSpan::one);
    EXPECT_EQ(renderedWidgetSpan(SmartStackTile { "pinned:stack", "Stack", {}, TileSpan::two }, bottom), TileSpan::two);
    EXPECT_EQ(renderedWidgetSpan(metricsApp("a"), bottom), std::nullopt);

    auto highlight = [](DockClipShape shape, double size) {
        TileViewInputs inputs = inputsFor(metricsApp("a"), { size, size });
        // Sets the rendered size as well as the frame, so the radius is computed from exactly this
        // size and not from the default tile size.
        inputs.renderedTileSize = size;
        inputs.settings.clipShape = shape;
        return tileViewMetrics(inputs).dropHighlightCornerRadius;
    };
    EXPECT_DOUBLE_EQ(highlight(DockClipShape::circle, 48), 24);
    EXPECT_DOUBLE_EQ(highlight(DockClipShape::rounded, 48), 10.8);
}

TEST(TileViewMetrics, NamesTooltipsAndEdges)
{
    // Has both a bundle and a title, to show that the tooltip is the title.
    AppWindow window;
    window.bundleIdentifier = "com.apple.Safari";
    window.windowTitle = "Downloads";
    struct Case {
        TileContent content;
        const char* kind;
        std::optional<QString> tooltip;
    };
    // Spacers and dividers have no tooltip, which is nullopt and not an empty string. The trash
    // has no name of its own in its content, so its text comes from the function.
    const QList<Case> cases {
        { metricsApp("com.apple.mail", "Mail"), "app", "Mail" },
        { window, "minimizedWindow", "Downloads" },
        { AppFolderTile { "f", "Work", {} }, "appFolder", "Work" },
        { LaunchpadTile { "l", "Apps" }, "launchpad", "Apps" },
        { StartMenuTile { "s", "Start" }, "startMenu", "Start" },
        { widget(WidgetKind::weather(), TileSpan::one), "widget", "Weather" },
        { SmartStackTile { "k", "Stack", {} }, "smartStack", "Stack" },
        { FolderTile { QUrl::fromLocalFile("/home/u/Downloads"), "Downloads" }, "folder", "Downloads" },
        { TileContent::spacer(), "spacer", std::nullopt },
        { TileContent::flexibleSpacer(), "flexibleSpacer", std::nullopt },
        { TileContent::divider(), "divider", std::nullopt },
        { TileContent::trash(), "trash", "Trash" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tileContentKindName(c.content), c.kind);
        EXPECT_EQ(tileTooltipText(c.content), c.tooltip) << c.kind;
    }
    // A surface opens on the side of the tile facing away from the dock's screen edge. A bottom
    // dock gives maxY, so for these edges a larger y lies further up.
    EXPECT_EQ(preferredSurfaceEdge(ResolvedDockWindowPosition::bottom), RectEdge::maxY);
    EXPECT_EQ(preferredSurfaceEdge(ResolvedDockWindowPosition::left), RectEdge::maxX);
    EXPECT_EQ(preferredSurfaceEdge(ResolvedDockWindowPosition::right), RectEdge::minX);
    EXPECT_EQ(preferredSurfaceEdge(ResolvedDockWindowPosition::top), RectEdge::minY);
}

TEST(TileViewMetrics, WhichTilesDarkenWhenPressed)
{
    const QList<std::pair<TileContent, bool>> kinds {
        { metricsApp("a"), true }, { AppFolderTile { "f", "F", {} }, true }, { FolderTile {}, true }, { TileContent::trash(), true },
        { TileContent::spacer(), false }, { TileContent::divider(), false }, { LaunchpadTile {}, false }, { AppWindow {}, false },
    };
    // A tile darkens when the pressed id is its own or when a document is held over it, provided
    // its kind darkens at all. Being a drop target does not override the kind, and a press on
    // another tile has no effect.
    for (const auto& [content, darkens] : kinds) {
        const Tile tile { "t", content };
        EXPECT_EQ(isPressHighlighted(tile, QString("t"), false), darkens) << tileContentKindName(content).toStdString();
        EXPECT_EQ(isPressHighlighted(tile, std::nullopt, true), darkens) << "document drop target";
        EXPECT_FALSE(isPressHighlighted(tile, QString("other"), false));
    }
}

TEST(TileViewMetrics, WhatAHoverMayShow)
{
    AppTile withWidget = metricsApp("com.apple.weather");
    withWidget.displayedWidget = widget(WidgetKind::weather(), TileSpan::two);
    // The application without a bundle sits between two others, so the result shows that it is
    // left out and that the order of the rest is kept.
    const AppFolderTile folder { "f", "Work", { metricsApp("com.a"), metricsApp(""), metricsApp("com.b") } };
    EXPECT_EQ(windowPreviewBundleIdentifiers(metricsApp("com.apple.mail")), QStringList { "com.apple.mail" });
    EXPECT_TRUE(windowPreviewBundleIdentifiers(metricsApp("")).isEmpty());
    // An application showing a widget offers no window previews. A hover can expand its widget
    // instead, as checked further down.
    EXPECT_TRUE(windowPreviewBundleIdentifiers(withWidget).isEmpty());
    EXPECT_EQ(windowPreviewBundleIdentifiers(folder), QStringList({ "com.a", "com.b" }));
    EXPECT_TRUE(windowPreviewBundleIdentifiers(TileContent::trash()).isEmpty());

    // Kinds that do not expand include an external one whose plug-in nobody has registered here.
    const QList<std::pair<WidgetKind, bool>> kinds {
        { WidgetKind::calendar(), true }, { WidgetKind::reminders(), true }, { WidgetKind::batteries(), true },
        { WidgetKind::systemStatus(), true }, { WidgetKind::nowPlaying(), true }, { WidgetKind::weather(), true },
        { WidgetKind::calendarDate(), false }, { WidgetKind::search(), false }, { WidgetKind::external("com.example.unregistered"), false },
    };
    for (const auto& [kind, expands] : kinds)
        EXPECT_EQ(expandableWidget(widget(kind, TileSpan::one)).has_value(), expands) << widgetKindRawValue(kind).toStdString();
    EXPECT_TRUE(expandableWidget(withWidget).has_value());
    EXPECT_FALSE(expandableWidget(metricsApp("a")).has_value());

    TileViewSettings bottom;
    TileViewSettings left;
    left.edge = ResolvedDockWindowPosition::left;
    // The expansion follows the span as drawn: two in a bottom dock, one in a dock at the side.
    // Content without a widget falls back to one, whereas renderedWidgetSpan gives no value for
    // it.
    EXPECT_EQ(expansionSpan(widget(WidgetKind::weather(), TileSpan::two), bottom), TileSpan::two);
    EXPECT_EQ(expansionSpan(withWidget, bottom), TileSpan::two);
    EXPECT_EQ(expansionSpan(widget(WidgetKind::weather(), TileSpan::two), left), TileSpan::one);
    EXPECT_EQ(expansionSpan(metricsApp("a"), bottom), TileSpan::one);
}
