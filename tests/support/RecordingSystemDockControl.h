#pragma once

#include "platform/SystemDockControl.h"

#include <functional>

namespace palvo::test {

// Counts the relaunches of the system Dock; `onRelaunch` runs at each one (to look at
// what the restarted Dock would read).
class RecordingSystemDockControl final : public SystemDockControl {
public:
    void relaunch() override
    {
        ++relaunches;
        if (onRelaunch)
            onRelaunch();
    }

    int relaunches = 0;
    std::function<void()> onRelaunch;
};

} // namespace palvo::test
