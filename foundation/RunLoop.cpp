#include "foundation/RunLoop.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace palvo {

namespace {
std::mutex& installMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<RunLoop>& installedLoop()
{
    static std::shared_ptr<RunLoop> loop;
    return loop;
}
// Whether a loop was ever installed: posting before any is a fault of the caller, posting
// after the last one went is the end of the process.
bool& everInstalled()
{
    static bool installed = false;
    return installed;
}

[[noreturn]] void noRunLoop()
{
    std::fputs("Palvo: no main run loop is installed\n", stderr);
    std::abort();
}
} // namespace

RunLoop& RunLoop::main()
{
    std::lock_guard lock(installMutex());
    auto& loop = installedLoop();
    if (!loop)
        noRunLoop();
    return *loop;
}

void RunLoop::postToInstalled(Job job)
{
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(installMutex());
        loop = installedLoop();
        if (!loop && !everInstalled())
            noRunLoop();
    }
    if (loop)
        loop->post(std::move(job));
}

bool RunLoop::isInstalled()
{
    std::lock_guard lock(installMutex());
    return static_cast<bool>(installedLoop());
}

void RunLoop::install(std::shared_ptr<RunLoop> loop)
{
    std::shared_ptr<RunLoop> previous;
    {
        std::lock_guard lock(installMutex());
        if (loop)
            everInstalled() = true;
        previous = std::exchange(installedLoop(), std::move(loop));
    }
    // `previous` is destroyed outside the lock: its pending jobs may own objects whose
    // destructors consult the run loop.
}

void assertMainThread(const char* where)
{
    if (!isMainThread()) {
        std::fprintf(stderr, "Palvo: %s must run on the main thread\n", where);
        std::abort();
    }
}

} // namespace palvo
