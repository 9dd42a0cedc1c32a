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
    // While a compositor announces the blur; never without an X11 connection.
    bool blursBehindWindows() override;

private:
    class Requests;

    void request(QWindow& window, bool blurs, const QRect& region);
    // Made on the first use, on the connection Qt draws with; null without one.
    Requests* requests();

    std::unique_ptr<Requests> requests_;
};

} // namespace palvo
