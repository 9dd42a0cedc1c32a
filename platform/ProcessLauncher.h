#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace palvo {

// Starting helper programs of Palvo's own and probing processes by identifier.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // Starts `program` with `arguments` (passed as they are, never through a shell) as a
    // process of its own that outlives Palvo, in the background, without activating it.
    // Returns its process identifier, or none with a reason in `error`.
    virtual std::optional<qint64> launchDetached(const QString& program, const QStringList& arguments, QString* error) = 0;

    // Whether a process with this identifier runs, also one of another user. Identifiers
    // of 0 or below, or beyond the signed 32-bit range, name no process.
    virtual bool isProcessAlive(qint64 pid) = 0;
};

} // namespace palvo
