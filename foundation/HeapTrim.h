#pragma once

#include "foundation/Cancellable.h"

#include <functional>

namespace palvo {

// Gives the system back the memory the allocator still holds after a burst of work (a
// start, a hover over the dock, an overlay shown and hidden). The C allocator keeps freed
// pages inside its heap for reuse, so without this the dock's footprint only ever grows to
// its busiest moment. One trim runs a few seconds after the last request of a burst.
class HeapTrimmer {
public:
    static HeapTrimmer& shared();

    // Seconds between the last request and the trim.
    static constexpr double delay = 3.0;

    void trimSoon();

    // What a trim does; the C allocator's trim unless a test replaces it.
    void setTrimFunction(std::function<void()> trim);

private:
    std::function<void()> trim_;
    Cancellable pending_;
};

} // namespace palvo
