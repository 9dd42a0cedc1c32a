#pragma once

namespace palvo {

struct OperatingSystemVersion {
    int majorVersion = 15;
    int minorVersion = 0;
    int patchVersion = 0;
    bool operator==(const OperatingSystemVersion&) const = default;
    bool isAtLeast(int major, int minor = 0) const
    {
        return majorVersion > major || (majorVersion == major && minorVersion >= minor);
    }
};

// The version of the operating system Palvo runs on, as the system reports it.
class OperatingSystem {
public:
    virtual ~OperatingSystem() = default;
    virtual OperatingSystemVersion version() const = 0;
};

} // namespace palvo
