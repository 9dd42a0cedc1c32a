#pragma once

#include <QString>

namespace palvo {

struct OperatingSystemVersion {
    int major = 15;
    int minor = 0;
    int patch = 0;

    bool isAtLeast(int wantedMajor, int wantedMinor = 0, int wantedPatch = 0) const
    {
        if (major != wantedMajor)
            return major > wantedMajor;
        if (minor != wantedMinor)
            return minor > wantedMinor;
        return patch >= wantedPatch;
    }
};

// The version of the operating system the dock believes it runs on. Features that
// depend on a newer system ask here.
class OperatingSystem {
public:
    virtual ~OperatingSystem() = default;
    virtual OperatingSystemVersion version() const = 0;
};

// The installed implementation's version; without one, the simulated desktop's default
// (15.0), so features gated on a newer system stay off.
OperatingSystemVersion currentOperatingSystemVersion();

} // namespace palvo
