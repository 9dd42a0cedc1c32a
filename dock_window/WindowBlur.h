#pragma once

#include "foundation/Geometry.h"

class QWindow;

namespace palvo {

// Asks the window server to blur what lies behind `region` of the window (window
// coordinates, y down), where the desktop offers such a blur. An empty region takes it
// back; repeating the same region asks nothing again.
void updateWindowBlur(QWindow& window, const Rect& region, int radius);

} // namespace palvo
