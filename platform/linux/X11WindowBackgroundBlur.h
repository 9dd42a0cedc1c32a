#pragma once

#include "platform/WindowBackgroundBlur.h"

#include <memory>

namespace palvo {

// Asks an X11 compositor that honours the blur-behind property to blur behind a window or
// a region of it. The compositor chooses the blur's strength, so any radius above 0 asks
// for it and 0 takes it back. The property is written only while the compositor announces
// the blur (a property of that name on the root window), and again when that announcement
// comes back: elsewhere it would be written for nobody, and the dock's chrome changes its
// region at every step of magnification, each write a request to the server and a
// notification back. Elsewhere (no X11 connection, no window yet) nothing happens.
class X11WindowBackgroundBlur final : public WindowBackgroundBlur {
public:
    X11WindowBackgroundBlur();
    ~X11WindowBackgroundBlur() override;

    void setBackgroundBlurRadius(QWindow& window, int radius) override;
    void setBackgroundBlurRegion(QWindow& window, const QRect& region) override;

private:
    void request(QWindow& window, bool blurs, const QRect& region);

    class Requests;
    std::unique_ptr<Requests> requests_;
};

} // namespace palvo
