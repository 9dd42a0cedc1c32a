#pragma once

#include "platform/PowerCommands.h"
#include "platform/RecentItemsFile.h"

namespace palvo {

// The session's power commands through systemd-logind on the system bus: Suspend,
// Reboot and PowerOff of the login manager, Terminate of the caller's own session.
// Logind acts without asking when the caller is privileged, so only the application's
// composition root creates this, and only behind a confirmation of the user's.
class LogindPowerCommands final : public PowerCommands {
public:
    bool perform(PowerCommand command) override;
};

// The XDG location of the desktop's recent documents: `<data home>/recently-used.xbel`.
class XdgRecentItemsFile final : public RecentItemsFile {
public:
    QString path() const override;
};

} // namespace palvo
