#pragma once

#include "foundation/Geometry.h"

class QWindow;

namespace palvo {

// The edge of a screen a reservation keeps free.
enum class ReservedScreenEdge { left, right, bottom, top };

// Space along a screen edge that one of Palvo's windows keeps free of other windows: the
// window manager fits maximized windows into what is left, and they stay maximized.
// Without an installed implementation nothing is reserved.
class ScreenSpaceReservation {
public:
    virtual ~ScreenSpaceReservation() = default;
    // Whether the window manager keeps reserved space free. Where it does not, windows
    // that reach into the space have to be moved out of it some other way.
    virtual bool isHonoured() const = 0;
    // Whether the window manager can be asked to keep `band` free along `edge`: it keeps
    // reserved space free, and the band can be said to it. Where not, windows that reach
    // into the band have to be moved out of it some other way.
    virtual bool canReserve(ReservedScreenEdge edge, const Rect& band) const = 0;
    // Keeps `band` (the screen space) free along `edge` for `window`; replaces what the
    // window reserved before. Asking again for the same band does nothing; a band that
    // cannot be reserved (see `canReserve`) reserves nothing.
    virtual void reserve(QWindow& window, ReservedScreenEdge edge, const Rect& band) = 0;
    // Gives back what the window reserved; nothing when it reserved nothing.
    virtual void release(QWindow& window) = 0;
};

} // namespace palvo
