#pragma once

#include "platform/Accessibility.h"
#include "platform/DesktopIcons.h"
#include "platform/ScreenCapture.h"
#include "platform/ScreenSpaceReservation.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <QString>

#include <cstdint>
#include <memory>

// The platform's adapters over the user's X11 session, each made in a file of its own and
// installed together by `X11Desktop::install`.
namespace palvo {

class X11Desktop;

namespace x11_platform {

// The launcher badges stand where the system Dock's own Accessibility tree would be: a
// process of the system Dock's identifier, which no real process can have, whose one
// list holds an item per badge (its label the count, its address the desktop entry).
inline const QString kSystemDockIdentifier = QStringLiteral("com.apple.dock");
constexpr std::int32_t kBadgeSourcePid = -100;

std::shared_ptr<Workspace> makeWorkspace(std::shared_ptr<X11Desktop> desktop, std::shared_ptr<DesktopIcons> icons);
std::shared_ptr<Accessibility> makeAccessibility(std::shared_ptr<X11Desktop> desktop);

// One object serves both.
struct WindowServerAndProcesses {
    std::shared_ptr<WindowServer> windowServer;
    std::shared_ptr<ProcessManager> processes;
};
WindowServerAndProcesses makeWindowServer(std::shared_ptr<X11Desktop> desktop);
std::shared_ptr<ScreenCapture> makeScreenCapture(std::shared_ptr<X11Desktop> desktop);

// The screens (which are also the Spaces) give back the struts of Palvo's own windows
// that the reservation holds.
struct ScreensAndReservation {
    std::shared_ptr<ScreenSpaceReservation> reservation;
    std::shared_ptr<Screens> screens;
    std::shared_ptr<Spaces> spaces;
};
ScreensAndReservation makeScreens(std::shared_ptr<X11Desktop> desktop);

} // namespace x11_platform

} // namespace palvo
