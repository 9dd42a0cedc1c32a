#pragma once

#include <QList>
#include <QString>

namespace palvo {

// The session's power commands.
enum class PowerCommand { sleep, restart, shutDown, logOut };

// Carries out power commands for the user's session. Callers confirm with the user
// first: an implementation acts at once. Main thread only.
class PowerCommands {
public:
    virtual ~PowerCommands() = default;
    // Asks the session to carry out `command`; false when the request could not be sent.
    virtual bool perform(PowerCommand command) = 0;
};

} // namespace palvo
