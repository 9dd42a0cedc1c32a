#include "foundation/HeapTrim.h"

#include "foundation/RunLoop.h"
#include "foundation/Shared.h"

#include <QtGlobal>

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

void HeapTrimmer::keepLargeBlocksApart()
{
#if defined(__GLIBC__)
    // The variable the allocator reads at start, when set, already fixed the limit.
    if (!qEnvironmentVariableIsSet("MALLOC_MMAP_THRESHOLD_"))
        mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
#endif
}

void HeapTrimmer::keepThreadsOnOneHeap()
{
#if defined(__GLIBC__)
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 1);
#endif
}

HeapTrimmer& HeapTrimmer::shared() { return SharedInstances::get<HeapTrimmer>(); }

void HeapTrimmer::trimSoon()
{
    // A new request moves the trim to the end of the burst.
    pending_ = RunLoop::main().schedule(delay, [this] { trimNow(); });
}

void HeapTrimmer::trimNow()
{
    // A step may add or drop steps while it runs: the list is walked as it was.
    const auto steps = releaseSteps_;
    for (const auto& step : steps)
        if (const auto release = step.lock())
            (*release)();
    std::erase_if(releaseSteps_, [](const auto& step) { return step.expired(); });
    if (trim_)
        trim_();
    else
        trimAllocator();
}

HeapTrimmer::ReleaseToken HeapTrimmer::addReleaseStep(std::function<void()> release)
{
    auto token = std::make_shared<std::function<void()>>(std::move(release));
    releaseSteps_.push_back(token);
    return token;
}

void HeapTrimmer::setTrimFunction(std::function<void()> trim) { trim_ = std::move(trim); }

} // namespace palvo
