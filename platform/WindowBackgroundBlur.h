#pragma once

class QWindow;

namespace palvo {

// The window server's blur of whatever lies behind a whole window, wherever the window is
// transparent. Without an installed implementation nothing is blurred.
class WindowBackgroundBlur {
public:
    virtual ~WindowBackgroundBlur() = default;
    virtual void setBackgroundBlurRadius(QWindow& window, int radius) = 0;
};

} // namespace palvo
