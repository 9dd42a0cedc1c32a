#pragma once

#include "platform/ProcessLauncher.h"

namespace palvo {

// Detached processes through QProcess; liveness through kill(pid, 0).
class LinuxProcessLauncher final : public ProcessLauncher {
public:
    std::optional<qint64> launchDetached(const QString& program, const QStringList& arguments, QString* error) override;
    bool isProcessAlive(qint64 pid) override;
};

} // namespace palvo
