#pragma once

#include "platform/Platform.h"

#include <optional>

namespace palvo {

// Where the window system holds the keyboard focus now. An application hears of a change
// of focus some time after it happened, and on a busy machine may hear that it lost the
// focus after it already has it back (a window manager that passes the focus through
// one of its own windows); this answers as things stand at the window system.
class InputFocus {
public:
    virtual ~InputFocus() = default;
    // Whether one of Palvo's shown windows holds the focus; none where that cannot be told.
    virtual std::optional<bool> heldByPalvo() = 0;
};

// True where an installed InputFocus says one of Palvo's windows holds the focus now: a
// loss of focus Palvo was told of is then over already.
inline bool focusBackInPalvo()
{
    const auto focus = Platform::find<InputFocus>();
    return focus && focus->heldByPalvo() == true;
}

} // namespace palvo
