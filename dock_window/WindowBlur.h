#pragma once

#include "foundation/Geometry.h"

class QWindow;

namespace palvo {

// Asks the compositor to blur what lies behind `region` of the window (window
// coordinates, y down), where the desktop offers such a blur (an X11 compositor that
// honours the blur-behind region property). Elsewhere, and for an empty region, it
// does nothing. Repeating the same region asks nothing again.
void updateWindowBlur(QWindow& window, const Rect& region, int radius);

} // namespace palvo
