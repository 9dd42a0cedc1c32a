#pragma once

class QRect;
class QWindow;

namespace palvo {

// The window server's blur of whatever lies behind a window, wherever the window is
// transparent: behind the whole window, or behind one region of it. Without an installed
// implementation nothing is blurred.
class WindowBackgroundBlur {
public:
    virtual ~WindowBackgroundBlur() = default;
    // Any radius above 0 asks for the blur behind the whole window; 0 takes it back.
    virtual void setBackgroundBlurRadius(QWindow& window, int radius) = 0;
    // The blur behind `region` of the window alone (device pixels from the window's
    // top-left corner); an empty region takes it back.
    virtual void setBackgroundBlurRegion(QWindow& window, const QRect& region) = 0;
    // Whether the window server blurs at all now (a compositor that blurs runs); where it
    // does not, a window that asks for the blur shows what lies behind it as it is.
    virtual bool blursBehindWindows() { return true; }
};

} // namespace palvo
