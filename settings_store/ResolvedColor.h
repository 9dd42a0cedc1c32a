#pragma once

#include "settings_store/model/SymbolicColor.h"

#include <QColor>

namespace palvo {

// A colour of the model made concrete for drawing, in the light or dark appearance.
// Views call this; the model keeps system colours symbolic.
QColor resolveColor(const SymbolicColor& color, bool dark);

} // namespace palvo
