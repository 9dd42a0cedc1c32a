// The settings window from the request to its first frame, and a switch of panes to the
// frame that shows the new pane, drawn offscreen with the software renderer.
#include "foundation/Log.h"
#include "foundation/ManualRunLoop.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/SettingsRootViewModel.h"
#include "settings_window/SettingsWindowController.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

using namespace palvo;

namespace {

// Drops records and diagnostics, so writing log output adds nothing to the timings.
class SilentSink final : public LogSink {
    void write(const LogRecord&) override {}
    void diagnostic(const QString&) override {}
};

// Runs Qt's events until the window has swapped a frame; false after five seconds.
bool waitForFrame(QQuickWindow* window)
{
    bool swapped = false;
    // The lambda writes to a local variable through a reference, so the connection must be cut
    // before this function returns; a later frame would otherwise write to a dead stack slot.
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
    QElapsedTimer timer;
    timer.start();
    while (!swapped && timer.elapsed() < 5000) {
        // Two queues have to move for a frame to appear: Qt's own events, for up to 5 ms a pass,
        // and the work posted to the manual run loop, which Qt does not drive. The cast is
        // unchecked and relies on main having installed a ManualRunLoop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        static_cast<ManualRunLoop&>(RunLoop::main()).runUntilIdle();
    }
    QObject::disconnect(connection);
    return swapped;
}

void prepareWorld()
{
    // Being static, the demo desktop is installed on the first call only and then shared by both
    // benchmarks and by repeated calls, until the process exits.
    static std::shared_ptr<SimDesktop> desktop = SimDesktopBuilder::demo().install();
    PalvoPreferences& prefs = PalvoPreferences::shared();
    for (const char* id : { "com.apple.TextEdit", "com.apple.Notes", "com.example.Retired" })
        prefs.setAppHidden(QString::fromLatin1(id), true);
}

void BM_SettingsWindowFirstFrame(benchmark::State& state)
{
    prepareWorld();
    for (auto _ : state) {
        // A new host in each iteration makes every sample pay for building the window, not just
        // for showing it again.
        SettingsWindowHost host;
        host.show();
        if (!waitForFrame(host.controller()->window()))
            state.SkipWithError("no frame");
        // Closing the window and draining what that posts to the run loop is left out of the
        // measured time.
        state.PauseTiming();
        host.controller()->window()->close();
        static_cast<ManualRunLoop&>(RunLoop::main()).runUntilIdle();
        state.ResumeTiming();
    }
}
// Wall time is used because the benchmark waits for a frame, and waiting costs little CPU time.
// The fixed count replaces the library's own search for an iteration count.
BENCHMARK(BM_SettingsWindowFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_SettingsPaneSwitch(benchmark::State& state)
{
    prepareWorld();
    SettingsWindowHost host;
    host.show();
    // The window's first frame is drawn before the loop, so the first measured switch does not
    // include it.
    waitForFrame(host.controller()->window());
    const QString panes[] = { QStringLiteral("behaviorVisibility"), QStringLiteral("hiddenApps") };
    int next = 0;
    for (auto _ : state) {
        host.controller()->model()->select(panes[next]);
        // Flips between 0 and 1, so each iteration asks for the other pane than the one before.
        next = 1 - next;
        if (!waitForFrame(host.controller()->window()))
            state.SkipWithError("no frame");
    }
}
BENCHMARK(BM_SettingsPaneSwitch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    // Both variables must be set before QGuiApplication is constructed, because it loads the
    // platform plugin then. A value already in the environment wins, so the benchmark can also be
    // run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    installLogSink(std::make_shared<SilentSink>());
    // The run loop and the in-memory defaults must be in place before any benchmark runs:
    // waitForFrame casts the loop, and prepareWorld writes hidden applications into the
    // preferences.
    RunLoop::install(std::make_shared<ManualRunLoop>());
    UserDefaults::setStorage(std::make_shared<MemoryDefaultsStorage>());
    benchmark::Initialize(&argc, argv);
    // Qt and then the benchmark library have taken their own arguments out of argv by now;
    // anything left over is unknown and ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RunLoop::install(nullptr);
    return 0;
}
