#include "foundation/HeapTrim.h"

#include "foundation/RunLoop.h"
#include "foundation/Shared.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace palvo {

namespace {

void trimAllocator()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

HeapTrimmer& HeapTrimmer::shared() { return SharedInstances::get<HeapTrimmer>(); }

void HeapTrimmer::trimSoon()
{
    // A new request moves the trim to the end of the burst.
    pending_ = RunLoop::main().schedule(delay, [this] {
        if (trim_)
            trim_();
        else
            trimAllocator();
    });
}

void HeapTrimmer::setTrimFunction(std::function<void()> trim) { trim_ = std::move(trim); }

} // namespace palvo
