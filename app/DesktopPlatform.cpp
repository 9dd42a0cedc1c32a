#include "app/DesktopPlatform.h"

#include "platform/LoginItem.h"
#include "platform/Platform.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemDockControl.h"
#include "platform/UsageReporting.h"
#include "platform/linux/LinuxProcessLauncher.h"
#include "platform/linux/LinuxSystemDockControl.h"
#include "platform/linux/LinuxUsageReporter.h"
#include "platform/linux/X11PointerMonitor.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/sim/SimDesktopBuilder.h"

#include <QGuiApplication>

namespace palvo {

std::shared_ptr<SimDesktop> installDesktopPlatform()
{
    auto desktop = SimDesktopBuilder::demo().install();
    // Installed after the demo desktop, so that these win where both exist.
    Platform::install<LoginItem>(std::make_shared<XdgAutostartLoginItem>());
    Platform::install<ProcessLauncher>(std::make_shared<LinuxProcessLauncher>());
    Platform::install<SystemDockControl>(std::make_shared<LinuxSystemDockControl>());
    Platform::install<UsageReporter>(std::make_shared<LinuxUsageReporter>());
    // The pointer of the X11 session the dock is shown on.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (auto pointer = X11PointerMonitor::connect())
            Platform::install<PointerMonitor>(pointer);
    return desktop;
}

} // namespace palvo
