/*
 * Answers a relaunch request with one log line and touches no process, whatever the caller
 * expects.
 */
#include "platform/linux/LinuxSystemDockControl.h"

#include "foundation/Log.h"

namespace palvo {

void LinuxSystemDockControl::relaunch()
{
    static const Logger log(QStringLiteral("SystemDockControl"));
    log.info(QStringLiteral("No system Dock runs on this desktop; nothing to relaunch"));
}

} // namespace palvo
