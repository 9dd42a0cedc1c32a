#pragma once

#include "settings_store/model/DockColor.h"

#include <memory>
#include <variant>

namespace palvo {

// The platform's dynamic system colours that settings and themes may name. They follow
// the light or dark appearance (and, for the accent, the user's choice), so they stay
// names in the model and become concrete colours only where a view draws them.
enum class SystemColor {
    controlAccent,
    label,
    secondaryLabel,
    tertiaryLabel,
    quaternaryLabel,
    systemBlue,
    systemRed,
    systemGreen,
    systemYellow,
    systemOrange,
    systemPurple,
    systemPink,
    systemTeal,
    systemIndigo,
    systemMint,
    systemBrown,
    systemGray,
    white,
    black,
    clear,
    windowBackground,
};

// A colour as the model describes it: a device-RGB colour, a named system colour, or
// one colour blended a fraction of the way toward another.
class SymbolicColor {
public:
    struct DeviceRGB {
        double red = 0;
        double green = 0;
        double blue = 0;
        double alpha = 1;
        bool operator==(const DeviceRGB&) const = default;
    };
    struct Blend {
        std::shared_ptr<const SymbolicColor> base;
        double fraction = 0;
        std::shared_ptr<const SymbolicColor> toward;
        bool operator==(const Blend& other) const;
    };

    static SymbolicColor deviceRGB(double red, double green, double blue, double alpha = 1);
    static SymbolicColor system(SystemColor color);
    static SymbolicColor blend(const SymbolicColor& base, double fraction, const SymbolicColor& toward);
    // The user's colour: opaque device RGB.
    static SymbolicColor fromDockColor(const DockColor& color);

    bool isDeviceRGB() const { return std::holds_alternative<DeviceRGB>(value_); }
    bool isSystem() const { return std::holds_alternative<SystemColor>(value_); }
    bool isBlend() const { return std::holds_alternative<Blend>(value_); }
    // Valid only for the matching kind.
    const DeviceRGB& rgb() const { return std::get<DeviceRGB>(value_); }
    SystemColor systemColor() const { return std::get<SystemColor>(value_); }
    const Blend& blendValue() const { return std::get<Blend>(value_); }

    bool operator==(const SymbolicColor&) const = default;

private:
    explicit SymbolicColor(std::variant<DeviceRGB, SystemColor, Blend> value)
        : value_(std::move(value))
    {
    }
    std::variant<DeviceRGB, SystemColor, Blend> value_;
};

} // namespace palvo
