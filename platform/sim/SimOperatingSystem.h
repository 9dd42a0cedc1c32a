#pragma once

#include "platform/OperatingSystem.h"

namespace palvo {

// The simulated desktop's system version: macOS 15.0 unless a test sets another.
class SimOperatingSystem final : public OperatingSystem {
public:
    explicit SimOperatingSystem(OperatingSystemVersion version = {}) : version_(version) {}
    OperatingSystemVersion version() const override { return version_; }
    void setVersion(OperatingSystemVersion version) { version_ = version; }

private:
    OperatingSystemVersion version_;
};

} // namespace palvo
