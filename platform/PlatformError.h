#pragma once

#include <QString>

namespace palvo {

// An error a platform call reports: its domain, code and the text the system gives
// the user for it.
struct PlatformError {
    QString domain;
    int code = 0;
    QString localizedDescription;

    bool operator==(const PlatformError&) const = default;
};

} // namespace palvo
