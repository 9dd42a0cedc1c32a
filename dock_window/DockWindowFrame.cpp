/*
 * Works out the dock window's geometry as pure functions that keep no state between calls.
 * computeDockFrame is the core: it measures the tile run, derives the length limit, decides
 * compaction, then scale, and measures again at that scale to size the chrome and the window. Each
 * step feeds the next, so their order matters. The other functions choose the screen, locate the
 * chrome inside a window frame and time the frame animation.
 */
#include "dock_window/DockWindowFrame.h"

#include <algorithm>
#include <cmath>

namespace palvo {

std::optional<Screen> dockTargetScreen(const QList<Screen>& screens, DockWindowDisplayTarget target,
    std::optional<Point> pointer, const std::optional<Screen>& windowScreen, const std::optional<Screen>& mainScreen)
{
    if (target == DockWindowDisplayTarget::primaryDisplay) {
        if (!screens.isEmpty())
            return screens.front();
        return mainScreen;
    }
    // A pointer that lies in no screen's frame falls through to the fallbacks below, just like a
    // missing pointer. Where frames overlap, the earlier screen in the list wins.
    if (pointer)
        for (const Screen& screen : screens)
            if (screen.frame.contains(*pointer))
                return screen;
    if (windowScreen)
        return windowScreen;
    if (mainScreen)
        return mainScreen;
    if (!screens.isEmpty())
        return screens.front();
    return std::nullopt;
}

double screenStatusBarThickness(const Screen& screen)
{
    // With y pointing up, maxY is the top edge: a frame top of 1080 and a visible top of 1055 give
    // 25. A negative difference becomes 0.
    const double thickness = screen.frame.standardized().maxY() - screen.visibleFrame.standardized().maxY();
    return thickness > 0 ? thickness : 0;
}

namespace {
double lengthAlong(ResolvedDockWindowPosition edge, double width, double height)
{
    return isVerticalEdge(edge) ? height : width;
}
} // namespace

double dockContentScale(ResolvedDockWindowPosition edge, DockOverflowBehavior overflow, double width, double height, double limit)
{
    // The negated comparison also catches a limit that is not a number. A limit of 0 leaves the
    // scale at 1, so content never shrinks to nothing.
    if (overflow == DockOverflowBehavior::scroll || !(limit > 0))
        return 1;
    const double length = lengthAlong(edge, width, height);
    if (length > 0) {
        // A limit of 900 for a length of 1200 gives 0.75. Quotients of 1 or more are dropped, so
        // content is never enlarged.
        const double quotient = limit / length;
        if (quotient < 1)
            return quotient;
    }
    return 1;
}

bool dockCompactsWidgets(ResolvedDockWindowPosition edge, DockOverflowBehavior overflow, double width, double height, double limit)
{
    if (overflow == DockOverflowBehavior::scroll)
        return false;
    return limit > 0 && lengthAlong(edge, width, height) > limit;
}

DockFrame computeDockFrame(const DockFrameInputs& in)
{
    DockFrame out;
    const Rect F = in.screen ? in.screen->frame.standardized() : Rect {};
    const Rect V = in.screen ? in.screen->visibleFrame.standardized() : Rect {};
    out.screenFrame = F;

    const bool fullAxis = in.axisSizing == DockWindowAxisSizing::fullAxis;
    // Along the full axis the insets count as zero in both directions, so they neither shorten the
    // limit nor widen the window.
    const double Ih = fullAxis ? 0 : in.insetLeading + in.insetTrailing;
    const double Iv = fullAxis ? 0 : in.insetTop + in.insetBottom;
    const ResolvedDockWindowPosition edge = in.edge;
    const bool vertical = isVerticalEdge(edge);

    const double T = in.tileSize;
    const double C = T + 2 * in.tileVerticalPadding;
    const double S = in.tileSpacing;

    // The first measurement is at full size with uncompacted widgets; the limit and the compaction
    // decision both rest on it.
    const Size measured = tileRunSize(in.tiles, edge, false, T, C, S, 8);
    // A vertical dock is placed and limited by the visible frame, a horizontal one by the whole
    // screen frame.
    const Rect R = vertical ? V : F;
    const double A = vertical ? std::max(0.0, V.height() - Iv) : std::max(0.0, F.width() - Ih);
    const double L0 = vertical ? measured.height : measured.width;
    // The reserve applies only on overflow: with A = 1000 and a thickness of 24, a run of 950
    // keeps 1000, while a run of 1100 gets 904. It stays in force even if compaction then makes
    // the run fit.
    const double Aprime = L0 > A ? std::max(0.0, A - 4 * in.statusBarThickness) : A;
    const double M = fullAxis ? A : Aprime;
    out.limit = M;

    const bool compact = dockCompactsWidgets(edge, in.overflow, measured.width, measured.height, M);
    // Compaction comes before scaling, so the scale has to make up only for the length that is
    // still too much with small widgets.
    const Size compacted = tileRunSize(in.tiles, edge, compact, T, C, S, 8);
    const double k = dockContentScale(edge, in.overflow, compacted.width, compacted.height, M);
    out.contentScale = k;
    out.compactsWidgets = compact;

    const Size scaled = tileRunSize(in.tiles, edge, compact, T * k, 2 * in.tileVerticalPadding * k + T * k, S * k, 8 * k);
    const double contentLength = vertical ? scaled.height : scaled.width;
    // Scrolling content keeps scale 1 and can exceed the limit, so the chrome is capped at M.
    const double chromeLength = fullAxis ? M : std::min(contentLength, M);
    out.chromeSize = vertical ? Size { scaled.width, chromeLength } : Size { chromeLength, scaled.height };

    double G = 0;
    // The large size is compared with the scaled tile: 64 against 48 leaves 16 at scale 1, and 40
    // at scale 0.5. The condition keeps the headroom from going negative.
    if (in.magnification && in.largeSize > k * in.systemTileSize)
        G = in.largeSize - k * in.systemTileSize;
    out.magnificationHeadroom = G;

    double W = 0;
    double H = 0;
    if (vertical) {
        W = scaled.width + G + Ih;
        H = M + Iv;
    } else {
        // The window spans the whole limit along the edge, not just the chrome, and the chrome is
        // centred in it. The minimum width steps in only when no limit is left, as without a
        // screen.
        W = (M > 0 ? M : in.minimumWidth) + Ih;
        H = scaled.height + G + Iv;
    }

    // A hidden window keeps this much inside the edge: at the bottom with minY 0, a height of 80
    // and a thickness of 2, y is -78 and the window's top lies at 2.
    const double r = in.hiddenRevealThickness;
    double x = 0;
    double y = 0;
    switch (edge) {
    case ResolvedDockWindowPosition::left:
        x = in.hidden ? R.minX() - W + r : R.minX();
        y = R.minY() + (R.height() - H) / 2;
        break;
    case ResolvedDockWindowPosition::right:
        x = in.hidden ? R.maxX() - r : R.maxX() - W;
        y = R.minY() + (R.height() - H) / 2;
        break;
    case ResolvedDockWindowPosition::top: // never resolved; treated as the bottom edge
    case ResolvedDockWindowPosition::bottom:
        x = R.minX() + (R.width() - W) / 2;
        y = in.hidden ? R.minY() - H + r : R.minY();
        break;
    }
    out.frame = Rect { x, y, W, H };
    return out;
}

std::optional<Rect> dockChromeScreenFrame(const Rect& windowFrame, Size chromeSize, ResolvedDockWindowPosition edge)
{
    if (!(chromeSize.width > 0) || !(chromeSize.height > 0))
        return std::nullopt;
    const Rect wf = windowFrame.standardized();
    const double w = std::min(wf.width(), chromeSize.width);
    const double h = std::min(wf.height(), chromeSize.height);
    switch (edge) {
    case ResolvedDockWindowPosition::left:
        return Rect { wf.minX(), wf.midY() - h / 2, w, h };
    case ResolvedDockWindowPosition::right:
        return Rect { wf.maxX() - w, wf.midY() - h / 2, w, h };
    case ResolvedDockWindowPosition::top:
    case ResolvedDockWindowPosition::bottom:
        break;
    }
    return Rect { wf.midX() - w / 2, wf.minY(), w, h };
}

double dockFrameAnimationDuration(std::optional<double> duration, double autohideTimeModifier)
{
    // A given duration is returned as it is, without the bounds below.
    if (duration)
        return *duration;
    // A modifier of 1 gives 0.22, 0.5 gives 0.11 and is raised to 0.16, and 3 gives 0.66 and is
    // lowered to 0.5.
    const double value = 0.22 * autohideTimeModifier;
    if (!(value >= 0.16)) // also a modifier that is not a number
        return 0.16;
    return std::min(value, 0.5);
}

} // namespace palvo
