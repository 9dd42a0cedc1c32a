#pragma once

#include "platform/ProcessLauncher.h"

#include <QSet>

#include <vector>

namespace palvo::test {

// Records detached launches instead of starting anything. Launched processes get
// identifiers from 40001 up and run until `end(pid)`; other identifiers run when they
// are in `alive` (or always, with `everyProcessAlive`). `failWith` makes the next
// launches fail with that reason until it is cleared.
class RecordingProcessLauncher final : public ProcessLauncher {
public:
    struct Launch {
        QString program;
        QStringList arguments;
        qint64 pid = 0;
    };

    std::optional<qint64> launchDetached(const QString& program, const QStringList& arguments, QString* error) override
    {
        if (!failWith.isEmpty()) {
            if (error)
                *error = failWith;
            return std::nullopt;
        }
        const qint64 pid = nextPID++;
        launches.push_back({ program, arguments, pid });
        alive.insert(pid);
        return pid;
    }

    bool isProcessAlive(qint64 pid) override
    {
        probes.push_back(pid);
        return everyProcessAlive || alive.contains(pid);
    }

    void end(qint64 pid) { alive.remove(pid); }

    std::vector<Launch> launches;
    std::vector<qint64> probes;
    QSet<qint64> alive;
    bool everyProcessAlive = false;
    QString failWith;
    qint64 nextPID = 40001;
};

} // namespace palvo::test
