#include "watchdog/DockWatchdog.h"

#include <cerrno>
#include <signal.h>
#include <sys/types.h>

namespace palvo {

WatchdogHooks WatchdogHooks::system()
{
    return {
        [](qint32 pid) {
            // kill() with 0 or a negative identifier addresses process groups, never one process.
            if (pid <= 0)
                return false;
            if (::kill(static_cast<pid_t>(pid), 0) == 0)
                return true;
            return errno == EPERM; // it runs, under another user
        },
        [] {
            // No system Dock runs on this desktop, so there is nothing to restart: its
            // domain already holds the user's values for whoever reads it next. (Sending a
            // signal to every process that happens to be called "Dock" would hit programs
            // that are not a dock at all.)
        },
    };
}

} // namespace palvo
