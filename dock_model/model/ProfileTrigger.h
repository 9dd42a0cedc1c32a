#pragma once

#include <QJsonValue>
#include <QString>

#include <set>
#include <variant>

namespace palvo {

// Active during a daily window of minutes after local midnight (start inclusive, end
// exclusive; an end before the start runs past midnight) on the given weekdays
// (1 = Sunday ... 7 = Saturday in the Gregorian calendar).
struct TimeOfDayTrigger {
    QString id;
    qint64 startMinuteOfDay = 0;
    qint64 endMinuteOfDay = 0;
    std::set<qint64> weekdays;
    bool operator==(const TimeOfDayTrigger&) const = default;
};

// Active while the application is frontmost.
struct FrontmostAppTrigger {
    QString id;
    QString bundleIdentifier;
    bool operator==(const FrontmostAppTrigger&) const = default;
};

// Active while the application has a window on the current Space.
struct SpaceTrigger {
    QString id;
    QString bundleIdentifier;
    bool operator==(const SpaceTrigger&) const = default;
};

// One condition that makes a profile active by itself. The case order is fixed (later
// cases weigh more when triggers compete).
class ProfileTrigger {
public:
    enum class Case { timeOfDay, frontmostApp, space };

    ProfileTrigger(TimeOfDayTrigger trigger) : value_(std::move(trigger)) {}
    ProfileTrigger(FrontmostAppTrigger trigger) : value_(std::move(trigger)) {}
    ProfileTrigger(SpaceTrigger trigger) : value_(std::move(trigger)) {}

    Case kindCase() const { return static_cast<Case>(value_.index()); }
    // The payload's id, whatever the case.
    const QString& id() const;

    const TimeOfDayTrigger* timeOfDay() const { return std::get_if<TimeOfDayTrigger>(&value_); }
    const FrontmostAppTrigger* frontmostApp() const { return std::get_if<FrontmostAppTrigger>(&value_); }
    const SpaceTrigger* space() const { return std::get_if<SpaceTrigger>(&value_); }

    bool operator==(const ProfileTrigger&) const = default;

    // {"<case>": {"_0": {payload}}}
    QJsonValue toJson() const;
    // Exactly one case key (other keys ignored), else "Invalid number of keys found,
    // expected one."; every payload member is required.
    static ProfileTrigger fromJson(const QJsonValue& value, const QString& path = {});

private:
    std::variant<TimeOfDayTrigger, FrontmostAppTrigger, SpaceTrigger> value_;
};

} // namespace palvo
