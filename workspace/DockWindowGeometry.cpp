/*
 * Keeps the announced dock windows as plain pointers in order of announcement, with the front one
 * as the current. The list owns nothing, so a window's token must end before the window does.
 */
#include "workspace/DockWindowGeometry.h"

#include <algorithm>
#include <vector>

namespace palvo {

namespace {
std::vector<DockWindowGeometry*>& announced()
{
    static std::vector<DockWindowGeometry*> windows;
    return windows;
}
} // namespace

Cancellable DockWindowGeometry::announce(DockWindowGeometry& window)
{
    announced().push_back(&window);
    DockWindowGeometry* pointer = &window;
    return Cancellable([pointer] {
        auto& windows = announced();
        auto it = std::find(windows.begin(), windows.end(), pointer);
        // Nothing is found when the entry is already gone, and the list stays as it is.
        if (it != windows.end())
            windows.erase(it);
    });
}

DockWindowGeometry* DockWindowGeometry::current()
{
    const auto& windows = announced();
    return windows.empty() ? nullptr : windows.front();
}

} // namespace palvo
