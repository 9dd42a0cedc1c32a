#pragma once

#include "platform/SystemDockControl.h"

namespace palvo {

// This desktop runs no process of the system Dock: nothing reads "com.apple.dock", so a
// relaunch has nothing to restart. It is logged and otherwise does nothing; terminating
// this desktop's own panel in its place would take the user's panel away.
class LinuxSystemDockControl final : public SystemDockControl {
public:
    void relaunch() override;
};

} // namespace palvo
