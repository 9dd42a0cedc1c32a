#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "settings_store/model/StoredEnumerations.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace palvo {

// The sizes of the profile strip beside the dock, in points. `tileSize` is the dock's
// effective tile size; names are measured by the caller (headline font).
struct ProfileStripMetrics {
    bool vertical = false;
    double stripLength = 0;    // along the dock
    double stripThickness = 0; // across the dock
    double itemExtent = 0;     // an item's (and the pill's) size across the dock
    double pillLength = 0;     // the pill's size along the dock
    double leadingInset = 0;   // room before the first and after the last item, so both
    double trailingInset = 0;  // can reach the centre
    // The window's size: the strip plus one point on every side.
    Size outerSize() const;

    static ProfileStripMetrics compute(ResolvedDockWindowPosition edge, double availableLength, double tileSize,
        const std::vector<double>& nameWidths, std::optional<std::size_t> activeIndex);
};

// Where the strip's window stands: beside the dock window on the screen's side, centred
// on it, `gap` points away; whole points, never clamped to a screen. Screen space with y
// growing upwards.
Rect profileStripWindowFrame(ResolvedDockWindowPosition edge, const Rect& dockFrame, const Size& size, double gap = 8);

// Only with something to switch: more than one profile and the strip not turned off.
inline bool shouldShowProfileStrip(bool hidesProfileStrip, std::size_t profileCount) { return !hidesProfileStrip && profileCount > 1; }

// Whether the strip is revealed: the pointer over the hover zone or the strip, or the
// hold that follows a selection (one second after the last one). Every change of the
// revealed state is told to `onActiveChange`.
class ProfileStripReveal {
public:
    static constexpr double kHoldAfterSelection = 1.0;

    explicit ProfileStripReveal(std::function<void(bool)> onActiveChange) : onActiveChange_(std::move(onActiveChange)) {}

    bool isRevealed() const { return hoveringZone_ || hoveringButton_ || held_; }
    bool isHeld() const { return held_; }
    void setHoveringZone(bool hovering) { change([&] { hoveringZone_ = hovering; }); }
    void setHoveringButton(bool hovering) { change([&] { hoveringButton_ = hovering; }); }
    // A click or a scroll landing: restarts the hold.
    void holdAfterSelection();

private:
    template <class F>
    void change(F f)
    {
        const bool before = isRevealed();
        f();
        if (isRevealed() != before && onActiveChange_)
            onActiveChange_(isRevealed());
    }

    std::function<void(bool)> onActiveChange_;
    bool hoveringZone_ = false;
    bool hoveringButton_ = false;
    bool held_ = false;
    Cancellable holdTimer_;
};

} // namespace palvo
