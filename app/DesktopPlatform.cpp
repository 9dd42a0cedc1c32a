#include "app/DesktopPlatform.h"

#include "platform/ApplicationFolders.h"
#include "platform/DesktopPictures.h"
#include "platform/GlobalHotKeys.h"
#include "platform/LoginItem.h"
#include "platform/Platform.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemDockControl.h"
#include "platform/UsageReporting.h"
#include "platform/linux/LinuxProcessLauncher.h"
#include "platform/linux/LinuxSystemDockControl.h"
#include "platform/linux/GnomeDesktopPictures.h"
#include "platform/linux/LinuxUsageReporter.h"
#include "platform/linux/X11GlobalHotKeys.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/sim/SimApplicationFolders.h"
#include "platform/sim/SimGlobalHotKeys.h"
#include "platform/sim/SimDesktopBuilder.h"

namespace palvo {

std::shared_ptr<SimDesktop> installDesktopPlatform()
{
    auto desktop = SimDesktopBuilder::demo().install();
    // Installed after the demo desktop, so that these win where both exist.
    Platform::install<LoginItem>(std::make_shared<XdgAutostartLoginItem>());
    Platform::install<ProcessLauncher>(std::make_shared<LinuxProcessLauncher>());
    Platform::install<SystemDockControl>(std::make_shared<LinuxSystemDockControl>());
    Platform::install<UsageReporter>(std::make_shared<LinuxUsageReporter>());
    Platform::install<DesktopPictures>(std::make_shared<GnomeDesktopPictures>());
    // The launchpad lists the demo's applications, as the dock shows the demo's.
    Platform::install<ApplicationFolders>(std::make_shared<SimApplicationFolders>(*desktop));
    // Hot keys are the session's own wherever there is an X display.
    auto hotKeys = std::make_shared<X11GlobalHotKeys>();
    if (hotKeys->isConnected())
        Platform::install<GlobalHotKeys>(hotKeys);
    else
        Platform::install<GlobalHotKeys>(std::make_shared<SimGlobalHotKeys>());
    return desktop;
}

} // namespace palvo
