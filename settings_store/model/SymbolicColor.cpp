/*
 * Builds symbolic colours from their parts and compares blends by value, following nested colours
 * to their ends.
 */
#include "settings_store/model/SymbolicColor.h"

namespace palvo {

bool SymbolicColor::Blend::operator==(const Blend& other) const
{
    // The pointers are followed because shared_ptr's own comparison tests identity: two blends
    // built separately from equal colours hold different pointers. blend() fills both.
    return fraction == other.fraction && *base == *other.base && *toward == *other.toward;
}

SymbolicColor SymbolicColor::deviceRGB(double red, double green, double blue, double alpha)
{
    return SymbolicColor(DeviceRGB { red, green, blue, alpha });
}

SymbolicColor SymbolicColor::system(SystemColor color) { return SymbolicColor(color); }

SymbolicColor SymbolicColor::blend(const SymbolicColor& base, double fraction, const SymbolicColor& toward)
{
    return SymbolicColor(Blend { std::make_shared<const SymbolicColor>(base), fraction, std::make_shared<const SymbolicColor>(toward) });
}

SymbolicColor SymbolicColor::fromDockColor(const DockColor& color) { return deviceRGB(color.red, color.green, color.blue, 1); }

} // namespace palvo
