#pragma once

#include "platform/PowerCommands.h"
#include "platform/RecentItemsFile.h"

namespace palvo {

// The simulated session: records every command it is asked to carry out.
class SimPowerCommands final : public PowerCommands {
public:
    bool perform(PowerCommand command) override
    {
        performed_.append(command);
        return !refuses_;
    }
    const QList<PowerCommand>& performed() const { return performed_; }
    void setRefuses(bool refuses) { refuses_ = refuses; }

private:
    QList<PowerCommand> performed_;
    bool refuses_ = false;
};

// The simulated desktop's recent documents: a bookmark file at a path of the caller's.
class SimRecentItemsFile final : public RecentItemsFile {
public:
    explicit SimRecentItemsFile(QString path) : path_(std::move(path)) {}
    QString path() const override { return path_; }

private:
    QString path_;
};

} // namespace palvo
