/*
 * Loads the QML tile view for widgets into an offscreen window and checks what it shows, through
 * its item tree and, for one face, through its pixels. A test publishes any media state first,
 * then loads a tile at a span and looks items up by object name. The fixture holds one loaded view
 * at a time, so a second load destroys the first and leaves pointers into it dangling. Dates and
 * timestamps come from the run loop's clock, not from the system's.
 */
#include "dock_model/Tile.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"
#include "widget_data/MediaPlaybackService.h"
#include "widget_tiles/NowPlayingModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

using namespace palvo;
using namespace palvo::test;

namespace {

// One widget view at a span, offscreen.
class WidgetViewsQml : public ::testing::Test {
protected:
    // Declaration order matters: members are destroyed in reverse, so the loaded view goes first,
    // then the window it sits in, then the engine that runs its bindings.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
    std::unique_ptr<QObject> root;

    void SetUp() override { SimDesktopBuilder().install(); }

    // Returns null after recording a failure, so callers assert on the result before using it. The
    // fixture keeps ownership through `root`.
    QQuickItem* load(const WidgetTile& widget, int span, bool expanded = false)
    {
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import Palvo.WidgetTiles
WidgetTileView {
    required property var widget
    tile: widget
    cornerRadius: 14
}
)", QUrl());
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        if (!component.isReady())
            return nullptr;
        // The wrapper declares `widget` as required, so it has to be given at creation; setting it
        // afterwards would be too late and creation would fail.
        root.reset(component.createWithInitialProperties({ { "widget", QVariant::fromValue(widget) } }));
        auto* item = qobject_cast<QQuickItem*>(root.get());
        EXPECT_NE(item, nullptr) << component.errorString().toStdString();
        if (!item)
            return nullptr;
        item->setProperty("renderedSpan", span);
        item->setProperty("isExpanded", expanded);
        item->setProperty("isExpandedPreviewOpen", expanded);
        // Tiles are 60 wide with gaps of 10 between them: span 1 gives 60, span 3 gives 3 * 60 + 2
        // * 10 = 200. An expanded view ignores the span and gets a fixed square.
        item->setSize(expanded ? QSizeF(240, 240) : QSizeF(60 * span + 10 * (span - 1), 60));
        // This sets only the visual parent, which puts the item in the window's scene; it does not
        // hand over ownership.
        item->setParentItem(window->contentItem());
        runUntilIdle();
        QCoreApplication::processEvents();
        return item;
    }

    // Searches the QObject tree below `item`, leaving out `item` itself. Anything with a `text`
    // property counts, whatever its type, but hidden items are skipped.
    static QStringList texts(QQuickItem* item)
    {
        QStringList found;
        const QList<QQuickItem*> children = item->findChildren<QQuickItem*>();
        for (QQuickItem* child : children)
            if (child->isVisible() && child->metaObject()->indexOfProperty("text") >= 0)
                found << child->property("text").toString();
        return found;
    }
};

// Every kind gets the same owner value and a stored span of one; the span under test is set
// separately by load().
WidgetTile widgetOf(WidgetKind kind) { return WidgetTile { "w:" + kind.id(), "Widget", kind, nowPlayingCurrentPlayerOwner, TileSpan::one }; }

TEST_F(WidgetViewsQml, EveryKindLoadsAtEverySpan)
{
    // The external kind names a widget that this test sets up nowhere, so a missing widget must
    // also give a real view.
    const WidgetKind kinds[] = { WidgetKind::nowPlaying(), WidgetKind::calendar(), WidgetKind::calendarDate(), WidgetKind::reminders(),
        WidgetKind::batteries(), WidgetKind::search(), WidgetKind::weather(), WidgetKind::systemStatus(),
        WidgetKind::external("com.example.missing") };
    for (const WidgetKind& kind : kinds) {
        for (int span = 1; span <= 4; ++span) {
            QQuickItem* item = load(widgetOf(kind), span);
            ASSERT_NE(item, nullptr) << kind.id().toStdString();
            EXPECT_NE(item->property("viewKind").toString(), "none") << kind.id().toStdString();
            EXPECT_FALSE(item->childItems().isEmpty()) << kind.id().toStdString();
        }
    }
}

TEST_F(WidgetViewsQml, NowPlayingFaceShowsTheTrackAndExpandsIntoThePanel)
{
    MediaPlaybackState state;
    state.bundleIdentifier = "com.example.player";
    state.displayName = "Player";
    // No playback position is set here, and the expanded panel is expected to show it as 0:00.
    state.title = "Song";
    state.artist = "Singer";
    state.lastUpdated = runLoop().wallClock();
    MediaPlaybackService::shared().publishStates({ { state.bundleIdentifier, state } });
    QQuickItem* item = load(widgetOf(WidgetKind::nowPlaying()), 3);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(texts(item).contains("Song"));
    EXPECT_TRUE(texts(item).contains("Singer"));
    EXPECT_EQ(item->findChild<QQuickItem*>("nowPlayingExpandedPanel"), nullptr);
    // Reassigning `item` is required, since this load destroys the view it pointed to.
    item = load(widgetOf(WidgetKind::nowPlaying()), 4, true);
    ASSERT_NE(item, nullptr);
    QQuickItem* panel = item->findChild<QQuickItem*>("nowPlayingExpandedPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(texts(panel).contains("0:00"));
}

TEST_F(WidgetViewsQml, CalendarDateFaceAndEmptyState)
{
    QQuickItem* item = load(widgetOf(WidgetKind::calendarDate()), 1);
    ASSERT_NE(item, nullptr);
    QQuickItem* day = item->findChild<QQuickItem*>("dayNumber");
    ASSERT_NE(day, nullptr);
    // QString::number adds no leading zero, so the fifth must read "5", not "05".
    EXPECT_EQ(day->property("text").toString(), QString::number(runLoop().wallClock().toLocalTime().date().day()));
    item = load(widgetOf(WidgetKind::calendar()), 2);
    ASSERT_NE(item, nullptr);
    QQuickItem* title = item->findChild<QQuickItem*>("emptyTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->property("text").toString().isEmpty());
}

// How many colours the middle of an item shows, as drawn on its window, without the
// one-tile face's hover cue (the offscreen pointer may rest anywhere).
int middleColours(QQuickWindow& window, QQuickItem* item)
{
    // Hidden before the grab, because a translucent overlay would alter the colours counted.
    if (auto* hover = item->findChild<QQuickItem*>("hoverOverlay"))
        hover->setOpacity(0);
    window.resize(400, 200);
    window.show();
    // RGB32 drops the alpha channel, so pixels can differ only in their visible colour.
    const QImage shown = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    const QRectF frame = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // A quarter is cut from each side, which keeps borders and rounded corners out of the count. A
    // 60 by 60 face at the origin leaves x and y from 15 to 44; QRect's bottom() and right() are
    // inclusive, hence the `<=` below.
    const QRect middle = frame.adjusted(frame.width() / 4, frame.height() / 4, -frame.width() / 4, -frame.height() / 4).toRect();
    QSet<QRgb> colours;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            colours.insert(shown.pixel(x, y));
    return int(colours.size());
}

TEST_F(WidgetViewsQml, TheOneTileNowPlayingFaceShowsThePlayerWhileATrackWithoutArtworkPlays)
{
    // Replaces the desktop from SetUp with one where the player is an installed application.
    SimDesktopBuilder().installedApp("com.example.player", "Player").install();
    MediaPlaybackState state;
    state.bundleIdentifier = "com.example.player";
    state.displayName = "Player";
    state.title = "Song";
    state.isPlaying = true;
    state.lastUpdated = runLoop().wallClock();
    MediaPlaybackService::shared().publishStates({ { state.bundleIdentifier, state } });
    QQuickItem* item = load(widgetOf(WidgetKind::nowPlaying()), 1);
    ASSERT_NE(item, nullptr);
    QQuickItem* icon = item->findChild<QQuickItem*>("playerIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    // A flat fill yields exactly one colour, so more than one proves that something is drawn
    // there, which visibility alone does not.
    EXPECT_GT(middleColours(*window, item), 1) << "the face shows the player, not an empty square";

    // Nothing playing: the empty cover of the one-tile face, with no icon.
    MediaPlaybackService::shared().publishStates({});
    item = load(widgetOf(WidgetKind::nowPlaying()), 1);
    ASSERT_NE(item, nullptr);
    // The icon item still exists in the empty state and is only hidden, so the lookup is expected
    // to succeed.
    EXPECT_FALSE(item->findChild<QQuickItem*>("playerIcon")->isVisible());
    EXPECT_EQ(middleColours(*window, item), 1);
}

} // namespace
