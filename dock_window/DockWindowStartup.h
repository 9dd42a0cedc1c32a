#pragma once

#include <memory>

namespace palvo {

class MainWindowController;
class SimDesktop;

// The least start-up the dock needs until the application's own start-up takes over:
// the simulated demo desktop (when no platform is installed yet) with this machine's
// launch-at-login, process and system-Dock implementations, the services the dock
// window reads, and the dock window itself, shown.
//
// `adoptQtScreens`: the desktop's screens follow the screens Qt reports (the
// application); otherwise the demo desktop keeps its own (the snapshot tool).
std::shared_ptr<SimDesktop> installDemoDesktop(bool adoptQtScreens);
// Shows the dock; installs the demo desktop first when no platform is installed.
std::unique_ptr<MainWindowController> showDockWindow();

} // namespace palvo
