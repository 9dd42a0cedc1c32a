#pragma once

#include "platform/SystemPower.h"

namespace palvo {

// The simulated machine's sleep: a test (or the demo) wakes it.
class SimSystemPower final : public SystemPower {
public:
    void wake() { postDidWake(); }
};

} // namespace palvo
