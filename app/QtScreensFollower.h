#pragma once

#include <memory>

namespace palvo {

class SimDesktop;

// Makes the simulated desktop's screens the screens Qt reports (the application on a
// display), from now on: screens added, removed or changed in geometry, and the primary
// screen changing. Without a Qt GUI application it does nothing.
void followQtScreens(const std::shared_ptr<SimDesktop>& desktop);

} // namespace palvo
