// The platform interfaces over the user's X11 session: thin adapters that read the
// desktop's snapshot and send the window manager its requests, installed here with the
// small facilities that have nothing to adapt.

#include "platform/linux/x11/X11Desktop.h"

#include "platform/linux/x11/X11PlatformAdapters.h"

#include "foundation/RunLoop.h"
#include "platform/DesktopIcons.h"
#include "platform/DockBadgeChanges.h"
#include "platform/NativeLibraries.h"
#include "platform/Platform.h"
#include "platform/PrivacyPermissions.h"
#include "platform/ScreenCapture.h"
#include "platform/ScreenSpaceReservation.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "platform/linux/FreedesktopThumbnails.h"
#include "platform/linux/LinuxDesktopIcons.h"
#include "platform/linux/LinuxDesktopNames.h"
#include "platform/linux/X11InputFocus.h"
#include "platform/linux/X11WindowLayering.h"
#include "platform/linux/x11/XSettings.h"

#include <QGuiApplication>
#include <QIcon>

namespace palvo {

// The system's private libraries do not exist here; callers take their other path.
class NoNativeLibraries final : public NativeLibraries {
public:
    std::shared_ptr<NativeLibrary> open(const QString&) override { return nullptr; }
};

// Nothing on this desktop asks the user's leave for what Palvo does.
class GrantedPermissions final : public PrivacyPermissions {
public:
    PermissionStatus status(Permission) const override { return PermissionStatus::granted; }
    bool asksUser(Permission) const override { return false; }
    Cancellable observeChanges(std::function<void()>) override { return {}; }
};

// Applications announce their badges on the session bus; the badges are read again at
// each announcement.
class X11DockBadgeChanges final : public DockBadgeChanges {
public:
    explicit X11DockBadgeChanges(std::weak_ptr<X11Desktop> desktop) : desktop_(std::move(desktop)) {}

    Cancellable observe(std::function<void()> changed) override
    {
        auto desktop = desktop_.lock();
        if (!desktop)
            return {};
        const QMetaObject::Connection connection = QObject::connect(&desktop->badges(), &LauncherBadges::changed, &desktop->badges(), std::move(changed));
        return Cancellable([connection] { QObject::disconnect(connection); });
    }

private:
    std::weak_ptr<X11Desktop> desktop_;
};

void X11Desktop::install()
{
    auto self = shared_from_this();
    // The pictures of the user's icon theme, the one the session's applications draw with;
    // Qt's own icons (the menus' symbols) come from the same theme.
    const auto folders = FreedesktopIconTheme::sessionFolders();
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    const QString theme = LinuxDesktopIcons::userThemeName(XSettings::readString(*connection_, "Net/IconThemeName").value_or(QString()),
        gui ? QIcon::themeName() : QString(), folders);
    if (gui && QIcon::themeName() != theme)
        QIcon::setThemeName(theme);
    auto icons = std::make_shared<LinuxDesktopIcons>(theme, folders, FreedesktopThumbnails::cacheFolder());
    // A theme spreads its pictures over dozens of folders: they are read in the
    // background now, not while the dock draws its first tiles.
    RunLoop::main().runInBackground(QStringLiteral("verinalt.Palvo.IconTheme"), [icons] { icons->theme().readFolders(); });
    Platform::install<DesktopIcons>(icons);
    Platform::install<Workspace>(x11_platform::makeWorkspace(self, icons));
    Platform::install<Accessibility>(x11_platform::makeAccessibility(self));
    const auto windowServer = x11_platform::makeWindowServer(self);
    Platform::install<WindowServer>(windowServer.windowServer);
    Platform::install<ProcessManager>(windowServer.processes);
    Platform::install<ScreenCapture>(x11_platform::makeScreenCapture(self));
    Platform::install<NativeLibraries>(std::make_shared<NoNativeLibraries>());
    const auto screens = x11_platform::makeScreens(self);
    Platform::install<ScreenSpaceReservation>(screens.reservation);
    Platform::install<Screens>(screens.screens);
    Platform::install<Spaces>(screens.spaces);
    Platform::install<PrivacyPermissions>(std::make_shared<GrantedPermissions>());
    // Full-screen windows of the session's applications stand above the window manager's
    // panels: the dock leaves its layers to be revealed over them.
    if (gui && QGuiApplication::platformName() == QLatin1String("xcb")) {
        Platform::install<WindowLayering>(std::make_shared<X11WindowLayering>());
        Platform::install<InputFocus>(std::make_shared<X11InputFocus>());
    }
    Platform::install<DockBadgeChanges>(std::make_shared<X11DockBadgeChanges>(self));
    // Read at each use: the default file manager and the installed programs may change.
    std::weak_ptr<X11Desktop> weak = self;
    Platform::install<DesktopNames>(std::make_shared<LinuxDesktopNames>(LinuxDesktopNames::Source {
        [weak] {
            auto desktop = weak.lock();
            const auto entry = desktop ? desktop->entryForIdentifier(QStringLiteral("com.apple.finder")) : std::nullopt;
            return entry ? entry->name : QString();
        },
        [weak]() -> std::optional<QString> {
            auto desktop = weak.lock();
            const auto entry = desktop ? desktop->entries().settingsApp() : std::nullopt;
            return entry ? std::optional<QString>(entry->name) : std::nullopt;
        } }));
}

} // namespace palvo
