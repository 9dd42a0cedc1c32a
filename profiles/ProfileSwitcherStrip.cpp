/*
 * Works out the size and screen position of the profile strip beside the dock and times how long
 * the strip stays revealed after a selection. The dock edge decides between a vertical and a
 * horizontal layout; the outer size then feeds the frame calculation, which needs no other state.
 * The reveal hold shares its flags with hover handling, so a timer ending does not hide a strip
 * the pointer is still over.
 */
#include "profiles/ProfileSwitcherStrip.h"

#include "foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace palvo {

Size ProfileStripMetrics::outerSize() const
{
    return vertical ? Size { stripThickness + 2, stripLength + 2 } : Size { stripLength + 2, stripThickness + 2 };
}

ProfileStripMetrics ProfileStripMetrics::compute(ResolvedDockWindowPosition edge, double availableLength, double tileSize,
    const std::vector<double>& nameWidths, std::optional<std::size_t> activeIndex)
{
    ProfileStripMetrics m;
    const double t = tileSize;
    m.vertical = edge == ResolvedDockWindowPosition::left || edge == ResolvedDockWindowPosition::right;
    m.stripThickness = std::min(t, 44.0);
    m.itemExtent = t / 2;
    if (m.vertical) {
        m.stripLength = std::max(availableLength, 1.5 * t);
        m.pillLength = t / 2;
        // With t = 48 and 100 available, the strip is 100 long and both insets are (100 - 24) / 2
        // = 38.
        m.leadingInset = m.trailingInset = (m.stripLength - t / 2) / 2;
        return m;
    }
    const double widest = nameWidths.empty() ? t / 2 : *std::max_element(nameWidths.begin(), nameWidths.end());
    m.stripLength = std::max(availableLength, std::max(widest + 156, 2.5 * t));
    const bool hasActive = activeIndex && *activeIndex < nameWidths.size();
    m.pillLength = hasActive ? std::max(nameWidths[*activeIndex] + 18, t / 2) : t / 2 + 18;
    if (!nameWidths.empty()) {
        m.leadingInset = std::max((m.stripLength - nameWidths.front()) / 2, 0.0);
        m.trailingInset = std::max((m.stripLength - nameWidths.back()) / 2, 0.0);
    }
    return m;
}

Rect profileStripWindowFrame(ResolvedDockWindowPosition edge, const Rect& dock, const Size& size, double gap)
{
    double x = 0;
    double y = 0;
    switch (edge) {
    case ResolvedDockWindowPosition::left:
        x = dock.maxX() + gap;
        y = dock.midY() - size.height / 2;
        break;
    case ResolvedDockWindowPosition::right:
        x = dock.minX() - size.width - gap;
        y = dock.midY() - size.height / 2;
        break;
    default:
        x = dock.midX() - size.width / 2;
        y = dock.maxY() + gap;
        break;
    }
    // Outward to whole points.
    const double minX = std::floor(x);
    const double minY = std::floor(y);
    // The size comes from the rounded edges: x = 10.5 and width 20 give 10 to 31, so a width of
    // 21.
    return Rect { minX, minY, std::ceil(x + size.width) - minX, std::ceil(y + size.height) - minY };
}

void ProfileStripReveal::holdAfterSelection()
{
    // Without this, the timer of an earlier selection could end the new hold early.
    holdTimer_.cancel();
    change([&] { held_ = true; });
    holdTimer_ = RunLoop::main().schedule(kHoldAfterSelection, [this] { change([&] { held_ = false; }); });
}

} // namespace palvo
