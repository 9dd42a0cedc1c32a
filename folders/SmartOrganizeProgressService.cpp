/*
 * Gives the progress chip its first text and works out where the chip stands. Placement is two
 * steps: chipSize raises a natural size to the minimums, then frame sets a size beside the dock,
 * pushes it inside the visible area and rounds it outward. The second step does not apply the
 * minimums itself, so the caller has to run the first one before it.
 */
#include "folders/SmartOrganizeProgressService.h"


#include <algorithm>
#include <cmath>

namespace palvo {

SmartOrganizeProgressService::SmartOrganizeProgressService()
    : messages_ { QStringLiteral("Analyzing your workspace"), QStringLiteral("Rubberizing your layout"), QStringLiteral("Grouping your launch crew"),
        QStringLiteral("Sorting the shiny things"), QStringLiteral("Polishing your dock flow") }
{
    // Done in the body because messages_ is declared after message_ and is filled later. The list
    // must not be empty here.
    message_.set(messages_.first());
}

Size SmartOrganizeChipPlacement::chipSize(Size fitting)
{
    return { std::max(fitting.width, minimumWidth), std::max(fitting.height, minimumHeight) };
}

std::optional<Rect> SmartOrganizeChipPlacement::frame(Size chip, const Rect& dock, ResolvedDockWindowPosition edge, const Rect& visible)
{
    if (visible.isEmpty())
        return std::nullopt;
    const double w = chip.width;
    const double h = chip.height;
    double x = 0;
    double y = 0;
    switch (edge) {
    case ResolvedDockWindowPosition::left:
        x = dock.maxX() + chipGap;
        y = dock.midY() - h / 2;
        break;
    case ResolvedDockWindowPosition::right:
        x = dock.minX() - w - chipGap;
        y = dock.midY() - h / 2;
        break;
    case ResolvedDockWindowPosition::bottom:
    case ResolvedDockWindowPosition::top:
        x = dock.midX() - w / 2;
        y = dock.maxY() + chipGap;
        break;
    }
    // The lower bound is applied first and the upper one last. With a visible range of 0 to 1440
    // and a width of 220, x stays within 8 to 1212.
    x = std::min(std::max(x, visible.minX() + screenMargin), visible.maxX() - w - screenMargin);
    y = std::min(std::max(y, visible.minY() + screenMargin), visible.maxY() - h - screenMargin);
    const double left = std::floor(x);
    const double bottom = std::floor(y);
    // Both edges are rounded outward, not the size alone: x 100.5 with width 220 runs from 100 to
    // 321, so the width becomes 221.
    return Rect(left, bottom, std::ceil(x + w) - left, std::ceil(y + h) - bottom);
}

} // namespace palvo
