#pragma once

#include "platform/WindowBackgroundBlur.h"

namespace palvo {

// Asks an X11 compositor that honours the blur-behind property to blur behind the whole
// window. The compositor chooses the blur's strength, so any radius above 0 asks for it
// and 0 takes it back. Elsewhere (no X11 connection, no window yet) nothing happens.
class X11WindowBackgroundBlur final : public WindowBackgroundBlur {
public:
    void setBackgroundBlurRadius(QWindow& window, int radius) override;
};

} // namespace palvo
