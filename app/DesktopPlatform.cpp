#include "app/DesktopPlatform.h"

#include "app/RealDesktop.h"
#include "platform/ApplicationFolders.h"
#include "platform/DesktopPictures.h"
#include "platform/GlobalHotKeys.h"
#include "platform/linux/XdgApplicationFolders.h"
#include "platform/LoginItem.h"
#include "platform/Platform.h"
#include "platform/ProcessLauncher.h"
#include "platform/Scripting.h"
#include "platform/SystemDockControl.h"
#include "platform/UsageReporting.h"
#include "platform/WindowBackgroundBlur.h"
#include "platform/linux/LinuxProcessLauncher.h"
#include "platform/linux/LinuxScripting.h"
#include "platform/linux/XdgMailComposer.h"
#include "platform/linux/LinuxSystemDockControl.h"
#include "platform/linux/GnomeDesktopPictures.h"
#include "platform/linux/LinuxUsageReporter.h"
#include "platform/linux/X11GlobalHotKeys.h"
#include "platform/linux/X11WindowBackgroundBlur.h"
#include "platform/linux/X11PointerMonitor.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/sim/SimApplicationFolders.h"
#include "platform/sim/SimGlobalHotKeys.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimLoginItem.h"

#include "app/services/AppcastUpdater.h"
#include "platform/sim/SimApplicationInstallation.h"

#include <QGuiApplication>

namespace palvo {

void installHostFacilities()
{
    Platform::install<ProcessLauncher>(std::make_shared<LinuxProcessLauncher>());
    Platform::install<SystemDockControl>(std::make_shared<LinuxSystemDockControl>());
    Platform::install<UsageReporter>(std::make_shared<LinuxUsageReporter>());
    Platform::install<Scripting>(std::make_shared<LinuxScripting>());
    Platform::install<DesktopPictures>(std::make_shared<GnomeDesktopPictures>());
    Platform::install<MailComposer>(std::make_shared<XdgMailComposer>());
    // Updates are only looked for: the appcast at the address in the settings.
    Platform::install<SoftwareUpdater>(std::make_shared<AppcastUpdater>(QCoreApplication::applicationVersion()));
}

void installSessionFacilities(DesktopKind kind)
{
    if (kind == DesktopKind::real)
        Platform::install<LoginItem>(std::make_shared<XdgAutostartLoginItem>());
    else
        Platform::install<LoginItem>(std::make_shared<SimLoginItem>());
}

void installDisplayFacilities()
{
    // Hot keys are the session's own wherever there is an X display.
    auto hotKeys = std::make_shared<X11GlobalHotKeys>();
    if (hotKeys->isConnected())
        Platform::install<GlobalHotKeys>(hotKeys);
    else
        Platform::install<GlobalHotKeys>(std::make_shared<SimGlobalHotKeys>());
    Platform::install<WindowBackgroundBlur>(std::make_shared<X11WindowBackgroundBlur>());
    // The pointer of the X11 session the dock is shown on.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (auto pointer = X11PointerMonitor::connect())
            Platform::install<PointerMonitor>(pointer);
}

std::shared_ptr<SimDesktop> installDesktopPlatform()
{
    auto desktop = SimDesktopBuilder::demo().install();
    // Installed after the demo desktop, so that these win where both exist.
    installHostFacilities();
    installSessionFacilities(DesktopKind::simulated);
    installDisplayFacilities();
    // The demo's Palvo lies in its Applications folder.
    Platform::install<ApplicationInstallation>(std::make_shared<SimApplicationInstallation>());
    // The launchpad lists the demo's applications, as the dock shows the demo's.
    Platform::install<ApplicationFolders>(std::make_shared<SimApplicationFolders>(*desktop));
    return desktop;
}

std::shared_ptr<SimDesktop> installDesktopPlatform(const LaunchOptions& options)
{
    if (options.demo || !installRealDesktopPlatform())
        return installDesktopPlatform();
    installHostFacilities();
    installSessionFacilities(DesktopKind::real);
    installDisplayFacilities();
    // The launchpad lists the session's own applications: the desktop entries.
    Platform::install<ApplicationFolders>(std::make_shared<XdgApplicationFolders>());
    return nullptr;
}

} // namespace palvo
