#include "app/AppDelegate.h"
#include "app/DesktopPlatform.h"
#include "app/InstanceMessage.h"
#include "app/LaunchOptions.h"
#include "app/MessageBoxAlerts.h"
#include "app/onboarding/PermissionsWindowController.h"
#include "app/QtScreensFollower.h"
#include "app/QuickBackend.h"
#include "app/SingleInstance.h"
#include "app/UiProbe.h"
#include "app/UrlCommands.h"
#include "app/UrlRequest.h"
#include "app/UrlSchemeRegistration.h"
#include "dock_window/DockWindowStartup.h"
#include "foundation/HeapTrim.h"
#include "foundation/SharedQmlEngine.h"
#include "foundation/QtRunLoop.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "platform/Alerts.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxApplicationInstallation.h"
#include "platform/linux/LogindPowerCommands.h"
#include "platform/linux/SessionProgram.h"
#include "settings_window/SettingsWindowController.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QQmlEngine>
#include <QTextStream>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Turns the signals that end a desktop session (Ctrl-C, a terminal closing, logout) into
// an ordinary quit, so that termination runs and gives the system Dock back. The handler
// only writes a byte; the quit happens on the main thread.
class QuitOnSignals {
public:
    QuitOnSignals()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            char byte = 0;
            [[maybe_unused]] auto ignored = ::read(fds_[1], &byte, 1);
            QCoreApplication::quit();
        });
        writeEnd = fds_[0];
        struct sigaction action {};
        action.sa_handler = [](int) {
            const char byte = 1;
            [[maybe_unused]] auto ignored = ::write(writeEnd, &byte, 1);
        };
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : { SIGINT, SIGTERM, SIGHUP })
            ::sigaction(signal, &action, nullptr);
    }
    ~QuitOnSignals()
    {
        for (int signal : { SIGINT, SIGTERM, SIGHUP })
            ::signal(signal, SIG_DFL);
        notifier_.reset();
        if (writeEnd >= 0) {
            ::close(fds_[0]);
            ::close(fds_[1]);
            writeEnd = -1;
        }
    }
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    static inline volatile std::sig_atomic_t writeEnd = -1;
    int fds_[2] = { -1, -1 };
    std::unique_ptr<QSocketNotifier> notifier_;
};

// A program to start once this process has let the session go (one Palvo runs per
// session): this Palvo again after a restart, or the copy an install put in its place.
struct NextStart {
    QString program;
    QStringList arguments;
    std::function<void(QString error)> completion;
};

} // namespace

int main(int argc, char** argv)
{
    using namespace palvo;
    // Before any thread starts, so that every arena follows them.
    HeapTrimmer::keepLargeBlocksApart();
    HeapTrimmer::keepThreadsOnOneHeap();
    // Qt asks for a new frame 5 ms after a change by default, so a pointer moving over the
    // magnified dock drew at the pointer's rate (100 frames a second and more) where the
    // screen shows 60. Where no compositor paces the frames, one frame every 16 ms.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "16");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Palvo"));
    QApplication::setOrganizationDomain(QStringLiteral("verinalt"));
    QApplication::setApplicationVersion(QStringLiteral(PALVO_VERSION));
    // The dock runs until it is told to quit, whatever window closes last.
    QApplication::setQuitOnLastWindowClosed(false);
    // Before any Qt Quick window: without a GPU, Qt Quick's software renderer.
    applyQuickBackend();

    QString argumentError;
    const auto options = parseLaunchOptions(QApplication::arguments().mid(1), &argumentError);
    if (!options) {
        QTextStream(stderr) << "Palvo: " << argumentError << Qt::endl;
        return 64; // a usage error
    }

    // One dock per session: a second start hands what it was asked to open to the
    // running one and ends.
    SingleInstance instance;
    switch (instance.claim()) {
    case SingleInstance::Claim::taken: break;
    case SingleInstance::Claim::impossible:
        // No lock, no way to tell whether another Palvo runs: say what failed, start nothing.
        std::fprintf(stderr, "[Palvo] %s; this start ends.\n", qPrintable(instance.failure()));
        return 73; // cannot create a file it needs
    case SingleInstance::Claim::heldElsewhere:
        if (!options->openArguments.isEmpty()) {
            // Relative paths are made whole here: the running one has its own folder.
            QStringList arguments;
            for (const QUrl& url : urlsFromArguments(options->openArguments, QDir::currentPath()))
                arguments << url.toString(QUrl::FullyEncoded);
            // A request the running one would refuse whole is not sent: the limit is said here.
            if (const std::optional<QString> refusal = instance_message::refusal(arguments)) {
                std::fprintf(stderr, "[Palvo] %s.\n", qPrintable(*refusal));
                return 64; // a usage error
            }
            if (SingleInstance::forward(SingleInstance::defaultFolder(), arguments))
                return 0;
            std::fprintf(stderr, "[Palvo] The running Palvo did not take the request.\n");
            return 1;
        }
        // Only an instance that answers is running; a held lock alone may be a process
        // that hangs or one that is no Palvo. An empty message asks nothing of it.
        if (SingleInstance::forward(SingleInstance::defaultFolder(), {}, 10000)) {
            std::fprintf(stderr, "[Palvo] Palvo is already running in this session; this start ends and leaves it as it is.\n");
            return 0;
        }
        std::fprintf(stderr, "[Palvo] The instance lock %s is held, but no Palvo answers on %s; this start ends.\n", qPrintable(instance.lockPath()),
            qPrintable(instance.socketPath()));
        return 1;
    }

    // What the user-journey tests ask of the screen, when they ask.
    const std::unique_ptr<UiProbe> inspector = UiProbe::fromEnvironment();

    auto loop = std::make_shared<QtRunLoop>();
    RunLoop::install(loop);
    // The demo desktop when asked for or when no window manager runs; else the user's own session.
    const auto desktop = installDesktopPlatform(*options);
    Platform::install<Alerts>(std::make_shared<MessageBoxAlerts>());
    // The session's own power commands (each confirmed by the user first) and its list
    // of recently used documents.
    Platform::install<PowerCommands>(std::make_shared<LogindPowerCommands>());
    Platform::install<RecentItemsFile>(std::make_shared<XdgRecentItemsFile>());

    // One QML engine for the dock's windows (the settings and onboarding windows keep
    // their own, so that closing them frees what they compiled).
    QQmlEngine qmlEngine;
    SharedQmlEngineInstallation sharedQmlEngine(qmlEngine);
    // Between bursts of work, the engine's garbage and the compiled views that no window
    // holds any more go before the heap is trimmed; a view shown again compiles again.
    const HeapTrimmer::ReleaseToken engineRelease = HeapTrimmer::shared().addReleaseStep([&qmlEngine] {
        qmlEngine.collectGarbage();
        qmlEngine.trimComponentCache();
    });

    int status = 0;
    std::optional<NextStart> nextStart;
    const DesktopKind kind = desktop ? DesktopKind::simulated : DesktopKind::real;
    {
        AppDelegate delegate(BundleInfo { QStringLiteral(PALVO_VERSION), QStringLiteral(PALVO_BUILD_VERSION) });
        // The demo desktop's screens are the display's.
        followQtScreens(desktop);
        DockWindowHost dockWindow;
        delegate.setDockWindowLoader([&dockWindow] { return dockWindow.show(); });
        SettingsWindowHost settingsWindow;
        delegate.setSettingsWindowPresenter([&settingsWindow] { settingsWindow.show(); });
        settingsWindow.onOpenChanged = [&delegate](bool open) {
            if (!open)
                delegate.settingsWindowDidClose();
        };
        // The onboarding window, kept until its walk completes.
        std::unique_ptr<PermissionsWindowController> onboarding;
        delegate.setPermissionsWindowPresenter([&onboarding, &loop](const QList<Permission>& pending, std::function<void()> onComplete) {
            onboarding = PermissionsWindowController::make(pending);
            onboarding->onComplete = [&onboarding, &loop, onComplete] {
                onComplete();
                // Released once the completion has run its course.
                loop->post([&onboarding] { onboarding.reset(); });
            };
            onboarding->showWindow();
        });
        // URLs and files: from this start's command line, and from later starts.
        UrlCommands urlCommands({ [&delegate] { delegate.showSettingsWindow(); },
            [&nextStart, &options] {
                nextStart = NextStart { QCoreApplication::applicationFilePath(), options->restartArguments(), {} };
                QCoreApplication::quit();
            } });
        QObject::connect(&instance, &SingleInstance::messageReceived, [&urlCommands](const QStringList& arguments) {
            urlCommands.openURLs(urlsFromArguments(arguments, QDir::rootPath()));
        });
        if (kind == DesktopKind::real) {
            registerUrlScheme(SessionProgram::current());
            // A Palvo run from its build folder offers to install itself into ~/.local;
            // the installed copy starts once this one has quit.
            if (options->installOffer)
                Platform::install<ApplicationInstallation>(std::make_shared<LinuxApplicationInstallation>(QCoreApplication::applicationFilePath(),
                    QDir::homePath(), [&nextStart](const QString& program, std::function<void(QString)> completion) {
                        nextStart = NextStart { program, {}, std::move(completion) };
                    }));
        }
        QuitOnSignals quitOnSignals;
        loop->post([&delegate, &urlCommands, &options] {
            delegate.applicationDidFinishLaunching();
            if (!options->openArguments.isEmpty())
                urlCommands.openURLs(urlsFromArguments(options->openArguments, QDir::currentPath()));
        });
        status = QApplication::exec();
        delegate.applicationWillTerminate();
    }
    UserDefaults::synchronizeAll();
    RunLoop::install(nullptr); // the loop is a QObject: it must go before the application
    if (nextStart) {
        // A new Palvo once this one let the single-instance lock go.
        instance.release();
        const bool started = QProcess::startDetached(nextStart->program, nextStart->arguments);
        if (nextStart->completion)
            nextStart->completion(started ? QString() : QStringLiteral("%1 could not be started").arg(nextStart->program));
    }
    return status;
}
