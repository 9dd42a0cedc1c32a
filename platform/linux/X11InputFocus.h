#pragma once

#include "platform/InputFocus.h"

namespace palvo {

// Asks the X server, on the connection Qt draws with, which window has the input focus:
// the answer comes after every event the server sent before it.
class X11InputFocus final : public InputFocus {
public:
    std::optional<bool> heldByPalvo() override;
};

} // namespace palvo
