#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/QtRunLoop.h"
#include "foundation/UserDefaults.h"
#include "watchdog/DockWatchdog.h"

#include <QCoreApplication>

#include <memory>

namespace {

// The watchdog runs unseen and reports nothing, also not what the foundation would log.
class SilentLogSink final : public palvo::LogSink {
    void write(const palvo::LogRecord&) override {}
    void diagnostic(const QString&) override {}
};

int runWatchdog(int argc, char** argv)
{
    using namespace palvo;
    // The program path and four arguments; nothing is read or written with fewer.
    if (argc < 5)
        return kWatchdogUsageExitStatus;

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(kDockWatchdogIdentifier));
    installLogSink(std::make_shared<SilentLogSink>());
    const auto arguments = parseWatchdogArguments(QCoreApplication::arguments().mid(1));
    if (!arguments)
        return kWatchdogUsageExitStatus;

    auto loop = std::make_shared<QtRunLoop>();
    RunLoop::install(loop);
    // The same preference files as the application's, read again from disk before each use.
    UserDefaults::setStorage(std::make_shared<FileDefaultsStorage>(paths::preferencesDirectory()));

    DockWatchdog watchdog(*arguments, WatchdogHooks::system());
    loop->post([&watchdog] {
        watchdog.run([](int status) { QCoreApplication::exit(status); });
    });
    const int status = QCoreApplication::exec();
    RunLoop::install(nullptr);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    return runWatchdog(argc, argv);
}
