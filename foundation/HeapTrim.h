#pragma once

#include "foundation/Cancellable.h"

#include <functional>
#include <memory>
#include <vector>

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

    // Gives every large block (a picture, a window's preview) pages of its own, returned
    // to the system as soon as it is freed. The C allocator otherwise raises that limit
    // each time such a block is freed, and then places the next ones inside its heaps,
    // where the small blocks allocated around them keep the pages from being trimmed.
    // Call once, before other threads start.
    static constexpr int largeBlockBytes = 128 * 1024;
    static void keepLargeBlocksApart();

    // Lets every thread allocate from the program's one heap. By default the C allocator
    // gives each thread that allocates a heap of its own (an arena), each with its own
    // free space; the dock's other threads (the QML loader, the X event reader, the
    // workers that read icons) do little, and their arenas held about half a megabyte
    // more than one shared heap does, for no speed a user could notice. Call once, before
    // other threads start.
    static void keepThreadsOnOneHeap();

    // What a trim does; the C allocator's trim unless a test replaces it.
    void setTrimFunction(std::function<void()> trim);

    // Runs `release` just before each trim, so that what it lets go (pictures a cache can
    // make again, compiled views no longer shown) is among the pages the trim returns. The
    // step stays for as long as the returned token lives.
    using ReleaseToken = std::shared_ptr<std::function<void()>>;
    [[nodiscard]] ReleaseToken addReleaseStep(std::function<void()> release);

private:
    void trimNow();

    std::function<void()> trim_;
    std::vector<std::weak_ptr<std::function<void()>>> releaseSteps_;
    Cancellable pending_;
};

} // namespace palvo
