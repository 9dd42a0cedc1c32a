#include "app/DesktopPlatform.h"

#include "app/RealDesktop.h"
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

namespace palvo {

namespace {

void installLinuxImplementations()
{
    Platform::install<LoginItem>(std::make_shared<XdgAutostartLoginItem>());
    Platform::install<ProcessLauncher>(std::make_shared<LinuxProcessLauncher>());
    Platform::install<SystemDockControl>(std::make_shared<LinuxSystemDockControl>());
    Platform::install<UsageReporter>(std::make_shared<LinuxUsageReporter>());
}

} // namespace

std::shared_ptr<SimDesktop> installDesktopPlatform()
{
    auto desktop = SimDesktopBuilder::demo().install();
    // Installed after the demo desktop, so that these win where both exist.
    installLinuxImplementations();
    return desktop;
}

std::shared_ptr<SimDesktop> installDesktopPlatform(const LaunchOptions& options)
{
    if (options.demo || !installRealDesktopPlatform())
        return installDesktopPlatform();
    installLinuxImplementations();
    return nullptr;
}

} // namespace palvo
