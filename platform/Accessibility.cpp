/*
 * Gives accessibility elements a hash and reads attribute values as one requested type. The
 * readers return an empty optional on a mismatch; only the Boolean and integer readers convert
 * between kinds.
 */
#include "platform/Accessibility.h"

#include <cmath>

namespace palvo {

std::uint64_t AXElement::hash() const
{
    // splitmix64 of the process and the token: stable across runs, well spread.
    std::uint64_t z = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pid_)) << 40) ^ token_;
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // Zero is mapped to 1, so the result is never 0.
    return z == 0 ? 1 : z;
}

namespace ax {

namespace {
// The value when it holds a `T` itself; the kinds with no conversion read only this way.
template <class T>
std::optional<T> exactly(const AXValue& value)
{
    if (auto held = std::get_if<T>(&value))
        return *held;
    return std::nullopt;
}
} // namespace

std::optional<QString> asString(const AXValue& value) { return exactly<QString>(value); }

std::optional<bool> asBoolean(const AXValue& value)
{
    // A real that is not a number compares unequal to 0 and so reads as true.
    if (auto flag = std::get_if<bool>(&value))
        return *flag;
    if (auto number = std::get_if<std::int64_t>(&value))
        return *number != 0;
    if (auto real = std::get_if<double>(&value))
        return *real != 0;
    return std::nullopt;
}

std::optional<std::int64_t> asInteger(const AXValue& value)
{
    if (auto number = std::get_if<std::int64_t>(&value))
        return *number;
    if (auto real = std::get_if<double>(&value)) {
        // 3.0 gives 3, while 3.5, infinities and NaN give none. The bound lies below the 64-bit
        // limit of about 9.22e18, beyond which the cast would be undefined. A Boolean is not
        // accepted as an integer.
        if (std::isfinite(*real) && std::trunc(*real) == *real && std::abs(*real) < 9.0e18)
            return static_cast<std::int64_t>(*real);
    }
    return std::nullopt;
}

std::optional<Point> asPoint(const AXValue& value) { return exactly<Point>(value); }
std::optional<Size> asSize(const AXValue& value) { return exactly<Size>(value); }
std::optional<QUrl> asUrl(const AXValue& value) { return exactly<QUrl>(value); }
std::optional<AXElement> asElement(const AXValue& value) { return exactly<AXElement>(value); }
std::optional<QList<AXElement>> asElements(const AXValue& value) { return exactly<QList<AXElement>>(value); }

} // namespace ax
} // namespace palvo
