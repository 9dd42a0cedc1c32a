/*
 * Checks that symbolic colours resolve to concrete ones for a light or a dark appearance, and that
 * components outside 0 to 1 end at the nearest bound.
 */
#include "settings_store/ResolvedColor.h"

#include <gtest/gtest.h>

using namespace palvo;

TEST(ResolvedColor, SystemColoursBlendsAndClampedComponents)
{
    const SymbolicColor tint = SymbolicColor::blend(SymbolicColor::system(SystemColor::windowBackground), 0.18,
        SymbolicColor::system(SystemColor::black));
    const QColor light = resolveColor(tint, false);
    // The light background's red is 236/255. Mixing in 18% black leaves 82% of it, about 0.759.
    EXPECT_NEAR(light.redF(), 236 / 255.0 * 0.82, 1e-3);
    EXPECT_NEAR(light.alphaF(), 1, 1e-6);
    const QColor dark = resolveColor(tint, true);
    EXPECT_LT(dark.redF(), light.redF());
    EXPECT_EQ(resolveColor(SymbolicColor::deviceRGB(2, -1, 0.5, 0.25), false), QColor::fromRgbF(1, 0, 0.5f, 0.25f));
    EXPECT_EQ(resolveColor(SymbolicColor::system(SystemColor::clear), true).alpha(), 0);
}
