// palvo_launchpad_paging_frames: draws the launchpad of 500 applications with Qt's
// software renderer on the offscreen platform, turns pages, and reports the frame
// times of the page animation: how long each frame took to draw, and the interval
// between frames; and how long the first frame takes after the window is shown.

#include "dock_model/IconCacheService.h"
#include "foundation/QtRunLoop.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "launchpad/LaunchpadIconProvider.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "launchpad/LaunchpadOverlayViewModel.h"
#include "launchpad/LaunchpadScan.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace palvo;

namespace {

// Waits by running a nested event loop rather than sleeping, so timers, animations and repaints go
// on in the meantime.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Takes the values as its own copy because it sorts them to read the median and percentile by
// position. With an even count the median is the upper of the two middle values: of four, the
// third.
void report(const char* what, std::vector<double> values)
{
    // Without values the mean would divide by zero and back() would read an empty vector.
    if (values.empty()) {
        std::printf("%s: no frames\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    std::printf("%s: %zu frames, mean %.2f ms, median %.2f ms, 95th percentile %.2f ms, max %.2f ms\n", what, values.size(), mean,
        values[values.size() / 2], values[std::min(values.size() - 1, values.size() * 95 / 100)], values.back());
}

} // namespace

int main(int argc, char** argv)
{
    // Both variables must be set before the application object exists, since Qt chooses its
    // platform plugin while constructing it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    RunLoop::install(std::make_shared<QtRunLoop>());
    UserDefaults::setStorage(std::make_shared<MemoryDefaultsStorage>());
    {
        LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
        // Lets work the overlay queued at its creation finish first, so that it cannot interfere
        // with the scan applied below.
        settle(100);
        LaunchpadScan scan;
        QImage icon(256, 256, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 500; ++i) {
            const QString id = QStringLiteral("org.example.App%1").arg(i);
            const AppTile tile { id, QStringLiteral("Application %1").arg(i), std::nullopt };
            scan.appsByBundleID.insert(id, tile);
            scan.topLevelApps.append(tile);
            // The hue moves on by 7 degrees and wraps at 360: application 51 gets 357, application
            // 52 gets 4. Neighbouring icons therefore differ, and no hue repeats within 360
            // applications.
            icon.fill(QColor::fromHsv(i * 7 % 360, 160, 220));
            IconCacheService::shared().cache().setObject(IconCacheService::bundleKey(id), icon);
        }
        overlay.applyScan(scan);
        overlay.setPresented(true);
        settle(100);

        // Declared before the view, so it is destroyed after it and the QML never outlives the
        // object it was given as viewModel.
        LaunchpadOverlayViewModel model;
        QQuickView view;
        view.setColor(Qt::transparent);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        LaunchpadIconProvider::registerWith(*view.engine());
        view.setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(&model)) } });
        view.setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Palvo/Launchpad/LaunchpadOverlayView.qml")));
        if (!view.errors().isEmpty()) {
            std::fprintf(stderr, "the launchpad view did not load: %s\n", qPrintable(view.errors().first().toString()));
            return 1;
        }
        view.setGeometry(0, 0, 1728, 1117);
        // The window exists hidden, as the overlay's does; showing it is the hot key's road.
        QElapsedTimer shown;
        // Negative means that no frame has arrived yet; only the first swap replaces it, and it is
        // printed as -1 if none comes during the wait.
        double firstFrame = -1;
        auto firstSwap = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
            if (firstFrame < 0)
                firstFrame = shown.nsecsElapsed() / 1e6;
        }, Qt::DirectConnection);
        shown.start();
        view.show();
        settle(1500);
        QObject::disconnect(firstSwap);
        std::printf("first frame after showing: %.1f ms\n", firstFrame);

        QElapsedTimer clock;
        clock.start();
        double frameStart = -1;
        double lastSwap = -1;
        bool recording = false;
        std::vector<double> drawTimes;
        std::vector<double> intervals;
        // Drawing time runs from here to the swap, so it covers synchronizing the scene and
        // rendering it. The direct connections take both times at the moment of the signal,
        // without a wait in the event queue.
        QObject::connect(&view, &QQuickWindow::beforeSynchronizing, &view, [&] { frameStart = clock.nsecsElapsed() / 1e6; }, Qt::DirectConnection);
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
            const double now = clock.nsecsElapsed() / 1e6;
            if (recording) {
                if (frameStart >= 0)
                    drawTimes.push_back(now - frameStart);
                if (lastSwap >= 0)
                    intervals.push_back(now - lastSwap);
            }
            lastSwap = now;
        }, Qt::DirectConnection);

        std::printf("pages: %d of %d × %d\n", model.pageCount(), model.columnCount(), model.rowCount());
        for (int page : { 1, 2, 3, 2, 1, 0, 1, 2 }) {
            // Forgets the previous turn's last swap, or the pause between turns would count as a
            // slow frame. A turn's first swap only sets the starting point: swaps at 10, 26 and 45
            // ms give intervals of 16 and 19.
            lastSwap = -1;
            recording = true;
            // The intervals of every turn go into one vector for the final report; this index
            // marks where the current turn's begin.
            const size_t before = intervals.size();
            model.goToPage(page);
            settle(400); // the 0.22 s page animation and a little more
            recording = false;
            // A turn with fewer than two swaps adds no interval and shows 0, since there is no
            // largest element to read.
            const double worst = intervals.size() > before ? *std::max_element(intervals.begin() + long(before), intervals.end()) : 0;
            std::printf("to page %d: longest interval %.1f ms\n", page, worst);
        }
        report("time to draw a frame while paging", drawTimes);
        report("interval between frames while paging", intervals);
    }
    // Comes after the block has closed, so the view and its model are gone before the run loop is
    // taken away.
    RunLoop::install(nullptr);
    return 0;
}
