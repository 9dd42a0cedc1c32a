#include "app/DesktopPlatform.h"

#include "platform/LoginItem.h"
#include "platform/Platform.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemDockControl.h"
#include "platform/UsageReporting.h"
#include "platform/linux/LinuxProcessLauncher.h"
#include "platform/linux/LinuxSystemDockControl.h"
#include "platform/linux/LinuxUsageReporter.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimLoginItem.h"

namespace palvo {

void installHostFacilities()
{
    Platform::install<ProcessLauncher>(std::make_shared<LinuxProcessLauncher>());
    Platform::install<SystemDockControl>(std::make_shared<LinuxSystemDockControl>());
    Platform::install<UsageReporter>(std::make_shared<LinuxUsageReporter>());
}

void installSessionFacilities(DesktopKind kind)
{
    if (kind == DesktopKind::real)
        Platform::install<LoginItem>(std::make_shared<XdgAutostartLoginItem>());
    else
        Platform::install<LoginItem>(std::make_shared<SimLoginItem>());
}

std::shared_ptr<SimDesktop> installDesktopPlatform()
{
    auto desktop = SimDesktopBuilder::demo().install();
    // Installed after the demo desktop, so that these win where both exist.
    installHostFacilities();
    installSessionFacilities(DesktopKind::simulated);
    return desktop;
}

} // namespace palvo
