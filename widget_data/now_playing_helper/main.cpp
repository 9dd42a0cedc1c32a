// palvo-now-playing: watches the session's media players (MPRIS over D-Bus) and writes
// one JSON line per change on its standard output; reads command lines on its standard
// input. It ends with its parent, when its input closes, or when its output is gone.
#include "widget_data/now_playing_helper/MprisWatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// A command line is short; anything longer is dropped up to its line feed.
constexpr qsizetype maximumCommandBytes = 64 * 1024;

bool writeAll(const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // End with the process that started us, even when it could not stop us itself.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent || parent == 1)
        return 0; // orphaned before the signal was armed
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2 || arguments.at(1) != QLatin1String("stream")) {
        std::fprintf(stderr, "usage: palvo-now-playing stream\n");
        return 64;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "palvo-now-playing: no session bus\n");
        return 69;
    }

    palvo::now_playing::MprisWatcher watcher(bus, [&app](const QByteArray& line) {
        // The output blocks when the reader falls behind: nothing piles up here.
        if (!writeAll(line + '\n'))
            app.exit(0);
    });

    QByteArray input;
    bool discarding = false;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &app, [&] {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0) {
            app.exit(0); // the dock closed our input: it is gone
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (chunk[i] != '\n') {
                if (!discarding)
                    input.append(chunk[i]);
                if (input.size() > maximumCommandBytes) {
                    input.clear();
                    discarding = true;
                }
                continue;
            }
            if (!discarding && !input.isEmpty())
                watcher.handleCommand(input);
            input.clear();
            discarding = false;
        }
    });

    watcher.start();
    return app.exec();
}
