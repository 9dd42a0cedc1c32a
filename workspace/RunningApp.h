#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace palvo {

// A snapshot of one running regular application, as the workspace service publishes
// it. Records are replaced whole at each refresh, never updated in place.
struct RunningApp {
    QString bundleIdentifier;          // also the record's identity
    QString localizedName;             // the bundle identifier when the system gives none
    std::int32_t processIdentifier = 0;
    std::optional<QUrl> bundleURL;
    std::optional<QDateTime> launchDate;
    bool isHidden = false;

    const QString& id() const { return bundleIdentifier; }

    // All six fields equal (absent optionals equal each other).
    bool operator==(const RunningApp&) const = default;

    // The order of the published list: records without a launch date first, then
    // earlier launches first; ties by bundle identifier in plain code-point order
    // (case-sensitive, independent of the locale).
    static bool launchOrder(const RunningApp& lhs, const RunningApp& rhs);
};

// Feeds all six fields in order; an optional feeds 0 when absent, 1 and its value when
// present. Agrees with ==.
std::size_t qHash(const RunningApp& app, std::size_t seed = 0) noexcept;

// Plain order of the canonically normalized Unicode scalar values of two texts.
bool scalarLess(const QString& lhs, const QString& rhs);

} // namespace palvo
