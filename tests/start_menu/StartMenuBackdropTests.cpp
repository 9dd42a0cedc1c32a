#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "start_menu/StartMenuOverlayWindowController.h"
#include "start_menu/StartMenuService.h"
#include "tests/support/FakeScreenPictures.h"
#include "tests/support/ManualFades.h"
#include "tests/support/TestWorld.h"
#include "themes/GlassBackdrop.h"

#include <QPainter>
#include <QQuickView>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// The screen behind the menu: a page of black lines on white, sharp edges everywhere.
QImage pageOfLines(const QRect& area)
{
    QImage page(area.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (int y = 0; y < page.height(); y += 6)
        painter.fillRect(0, y, page.width(), 2, Qt::black);
    return page;
}

// How much neighbouring rows of the column differ on average (grey levels).
double rowEdges(const QImage& shown, const QRect& area)
{
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y < area.bottom(); ++y, ++count)
        sum += std::abs(qGray(shown.pixel(area.left(), y)) - qGray(shown.pixel(area.left(), y + 1)));
    return sum / count;
}

class StartMenuBackdrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimDesktopBuilder().install();
        dock = std::make_unique<QWindow>();
        dock->setGeometry(600, 1000, 700, 76);
        screen->paint = pageOfLines;
    }

    std::unique_ptr<StartMenuOverlayWindowController> makeController()
    {
        StartMenuDockWindowLink link;
        link.window = dock.get();
        link.anchor = [] {
            return std::optional<StartMenuAnchor>(StartMenuAnchor { ResolvedDockWindowPosition::bottom, { 600, 4, 700, 70 }, { 0, 0, 1920, 1080 }, 1080 });
        };
        auto controller = std::make_unique<StartMenuOverlayWindowController>(link, fades.fader());
        runUntilIdle();
        return controller;
    }

    std::shared_ptr<FakeScreenCapture> screen = std::make_shared<FakeScreenCapture>();
    std::unique_ptr<QWindow> dock;
    ManualFades fades;
};

// The columns' glass stands on the blurred picture of the screen behind the menu: the
// lines behind it do not show through its tint as lines.
TEST_F(StartMenuBackdrop, TheColumnsGlassShowsNoEdgeOfWhatIsBehindIt)
{
    for (const bool pictured : { true, false }) {
        SCOPED_TRACE(pictured ? "the screen pictured" : "no way to picture it (the demo)");
        Platform::install<ScreenAreaCapture>(pictured ? screen : nullptr);
        screen->asked.clear();
        auto controller = makeController();
        StartMenuService::shared().open();
        runUntilIdle();
        QQuickView& window = *controller->window();
        ASSERT_TRUE(window.errors().isEmpty()) << window.errors().first().toString().toStdString();
        const QImage shown = window.grabWindow();
        // Down the main column's empty lower part, away from its texts and pictures.
        const QRect column(20, 420, 1, 200);
        if (pictured) {
            EXPECT_EQ(screen->asked, QList<QRect> { window.geometry() }) << "the screen behind the menu, once";
            EXPECT_LT(rowEdges(shown, column), 0.5);
            // The blurred page (grey) under the dark tint: lighter than the tint alone.
            EXPECT_GT(qGray(shown.pixel(column.topLeft())), 42);
        } else {
            EXPECT_FALSE(GlassBackdrops::shared().picture(&window));
            EXPECT_LE(qGray(shown.pixel(column.topLeft())), 40) << "the tint over nothing";
        }
        StartMenuService::shared().close();
        runUntilIdle();
        fades.finish(fades.started.size() - 1);
        EXPECT_FALSE(GlassBackdrops::shared().picture(&window)) << "the picture lives while the menu is shown";
    }
}

} // namespace
