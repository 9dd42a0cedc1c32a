#include "tests/support/TestWorld.h"

#include "tests/support/SkippedTests.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Shared.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#ifdef PALVO_TEST_GUI
#include <QApplication>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace palvo::test {

namespace {
std::shared_ptr<ManualRunLoop> currentLoop;
std::shared_ptr<MemoryDefaultsStorage> currentStorage;
std::unique_ptr<QTemporaryDir> currentFolder;

void tearDownWorld()
{
    // QML items the test let go of (a view's delegates go by deleteLater) are deleted
    // with its world: left for later, one with a running animation would be ticked in
    // the next test after its engine is gone.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SharedInstances::resetForTesting();
    Platform::resetForTesting();
    UserDefaults::resetForTesting();
    if (currentLoop)
        currentLoop->runUntilIdle(); // let posted clean-ups run on the loop they were posted to
    // What the test left pending (timers not yet due, jobs they posted) goes away with
    // its loop. Their captures may check the main thread or post as they are destroyed,
    // so a spare loop stands in meanwhile; what they post there is dropped unrun.
    RunLoop::install(std::make_shared<ManualRunLoop>());
    currentLoop.reset();
    RunLoop::install(nullptr);
    currentStorage.reset();
    paths::setRootForTesting({});
    currentFolder.reset();
}

void setUpWorld()
{
    tearDownWorld();
    currentFolder = std::make_unique<QTemporaryDir>();
    paths::setRootForTesting(currentFolder->path());
    currentLoop = std::make_shared<ManualRunLoop>();
    RunLoop::install(currentLoop);
    currentStorage = std::make_shared<MemoryDefaultsStorage>();
    UserDefaults::setStorage(currentStorage);
}

class SilentSink final : public LogSink {
    void write(const LogRecord&) override {}
    void diagnostic(const QString&) override {}
};

class WorldListener final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { setUpWorld(); }
    void OnTestEnd(const ::testing::TestInfo&) override { tearDownWorld(); }
};
} // namespace

ManualRunLoop& runLoop() { return *currentLoop; }
MemoryDefaultsStorage& defaultsStorage() { return *currentStorage; }
QString temporaryFolder() { return currentFolder->path(); }

} // namespace palvo::test

int main(int argc, char** argv)
{
#ifdef PALVO_TEST_GUI
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    // Context menus and alerts are widgets, so GUI tests run a widget application.
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleMock(&argc, argv);
    // Keep log records out of the test output; tests that check logs capture them.
    palvo::installLogSink(std::make_shared<palvo::test::SilentSink>());
    ::testing::UnitTest::GetInstance()->listeners().Append(new palvo::test::WorldListener);
    return palvo::test::failSkippedTestsUnderCi(RUN_ALL_TESTS());
}
