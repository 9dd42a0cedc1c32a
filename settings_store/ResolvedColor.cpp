/*
 * Turns a symbolic colour into a QColor for the light or dark appearance. A colour with its own
 * channels is taken as it is, a system colour is looked up in a fixed table, and a blend resolves
 * its two ends through the same function and mixes them. No state is kept, so a caller has to
 * resolve again when the appearance changes.
 */
#include "settings_store/ResolvedColor.h"

#include <algorithm>

namespace palvo {

namespace {

// Channels run from 0 to 255 but alpha from 0 to 1, so 0.85 means 85% opaque.
QColor rgb(int r, int g, int b, double alpha = 1)
{
    QColor color(r, g, b);
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// The accent colour shares the fixed blue of systemBlue and is not read from the system. Gray,
// white, black and clear ignore `dark`.
QColor systemColor(SystemColor color, bool dark)
{
    switch (color) {
    case SystemColor::controlAccent:
    case SystemColor::systemBlue:
        return dark ? rgb(10, 132, 255) : rgb(0, 122, 255);
    case SystemColor::label:
        return dark ? rgb(255, 255, 255, 0.85) : rgb(0, 0, 0, 0.85);
    case SystemColor::secondaryLabel:
        return dark ? rgb(255, 255, 255, 0.55) : rgb(0, 0, 0, 0.5);
    case SystemColor::tertiaryLabel:
        return dark ? rgb(255, 255, 255, 0.25) : rgb(0, 0, 0, 0.26);
    case SystemColor::quaternaryLabel:
        return dark ? rgb(255, 255, 255, 0.1) : rgb(0, 0, 0, 0.1);
    case SystemColor::systemRed:
        return dark ? rgb(255, 69, 58) : rgb(255, 59, 48);
    case SystemColor::systemGreen:
        return dark ? rgb(48, 209, 88) : rgb(52, 199, 89);
    case SystemColor::systemYellow:
        return dark ? rgb(255, 214, 10) : rgb(255, 204, 0);
    case SystemColor::systemOrange:
        return dark ? rgb(255, 159, 10) : rgb(255, 149, 0);
    case SystemColor::systemPurple:
        return dark ? rgb(191, 90, 242) : rgb(175, 82, 222);
    case SystemColor::systemPink:
        return dark ? rgb(255, 55, 95) : rgb(255, 45, 85);
    case SystemColor::systemTeal:
        return dark ? rgb(64, 200, 224) : rgb(48, 176, 199);
    case SystemColor::systemIndigo:
        return dark ? rgb(94, 92, 230) : rgb(88, 86, 214);
    case SystemColor::systemMint:
        return dark ? rgb(99, 230, 226) : rgb(0, 199, 190);
    case SystemColor::systemBrown:
        return dark ? rgb(172, 142, 104) : rgb(162, 132, 94);
    case SystemColor::systemGray:
        return rgb(142, 142, 147);
    case SystemColor::white:
        return rgb(255, 255, 255);
    case SystemColor::black:
        return rgb(0, 0, 0);
    case SystemColor::clear:
        return rgb(0, 0, 0, 0);
    case SystemColor::windowBackground:
        return dark ? rgb(50, 50, 50) : rgb(236, 236, 236);
    }
    // Reached only by a value that matches no case; it draws as opaque black.
    return rgb(0, 0, 0);
}

} // namespace

QColor resolveColor(const SymbolicColor& color, bool dark)
{
    if (color.isDeviceRGB()) {
        const auto& c = color.rgb();
        QColor result;
        // Clamping keeps channels such as 1.2 within the 0 to 1 that setRgbF expects.
        result.setRgbF(static_cast<float>(std::clamp(c.red, 0.0, 1.0)), static_cast<float>(std::clamp(c.green, 0.0, 1.0)),
            static_cast<float>(std::clamp(c.blue, 0.0, 1.0)), static_cast<float>(std::clamp(c.alpha, 0.0, 1.0)));
        return result;
    }
    if (color.isSystem())
        return systemColor(color.systemColor(), dark);
    const SymbolicColor::Blend& blend = color.blendValue();
    // A blend that lacks either end resolves to full transparency, not to the end it has.
    if (!blend.base || !blend.toward)
        return rgb(0, 0, 0, 0);
    const QColor a = resolveColor(*blend.base, dark);
    const QColor b = resolveColor(*blend.toward, dark);
    const float f = static_cast<float>(std::clamp(blend.fraction, 0.0, 1.0));
    QColor result;
    // Each channel moves linearly from base to toward, alpha included: with a fraction of 0.25, a
    // red of 0.2 blended toward 1.0 gives 0.4.
    result.setRgbF(a.redF() + (b.redF() - a.redF()) * f, a.greenF() + (b.greenF() - a.greenF()) * f,
        a.blueF() + (b.blueF() - a.blueF()) * f, a.alphaF() + (b.alphaF() - a.alphaF()) * f);
    return result;
}

} // namespace palvo
