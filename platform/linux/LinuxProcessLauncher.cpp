#include "platform/linux/LinuxProcessLauncher.h"

#include <QProcess>

#include <cerrno>
#include <limits>
#include <signal.h>
#include <sys/types.h>

namespace palvo {

std::optional<qint64> LinuxProcessLauncher::launchDetached(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        if (error)
            *error = QStringLiteral("Could not start %1: %2").arg(program, process.errorString());
        return std::nullopt;
    }
    return pid;
}

bool LinuxProcessLauncher::isProcessAlive(qint64 pid)
{
    // kill() with 0 or a negative identifier addresses process groups, never one process.
    if (pid <= 0 || pid > std::numeric_limits<qint32>::max())
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) == 0)
        return true;
    return errno == EPERM; // it runs, under another user
}

} // namespace palvo
