#pragma once

#include "dock_model/model/DockProfile.h"
#include "foundation/Cancellable.h"
#include "foundation/Shared.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace palvo {

class ProfileService;

// Switches the active profile by itself: by the time of day, the frontmost application
// and the applications with a window on the current Space. Evaluates at start, on every
// application activation and Space change, at the first whole minute and every minute
// after that. Once the user picks another profile than the one it chose last, it stays
// quiet until the user picks that one again (or the application starts again).
class ProfileTriggerEngine {
    PALVO_SHARED_INSTANCE(ProfileTriggerEngine)

public:
    ProfileTriggerEngine();
    ~ProfileTriggerEngine();

    void start();

    // The weight of a trigger kind: later kinds are more specific.
    static qint64 specificity(ProfileTrigger::Case kind) { return static_cast<qint64>(kind) + 1; }

    // What a trigger is matched against. `localTime` is the calendar time of now.
    struct Moment {
        QDateTime localTime;
        std::optional<QString> frontmostBundleID;
        std::set<QString> spaceApps;
    };
    static bool matches(const ProfileTrigger& trigger, const Moment& moment);
    // The profile whose triggers fit best: the highest specificity of a matching trigger;
    // on a tie the strictly older profile wins, then the earlier in the list.
    static std::optional<DockProfile> bestMatch(const std::vector<DockProfile>& profiles, const Moment& moment);
    // Seconds from `now` to the next whole minute strictly after it, at least one second.
    static double secondsToNextWholeMinute(const QDateTime& now);

    const std::optional<QString>& lastAutoActivatedProfileID() const { return lastAutoActivatedProfileID_; }

private:
    void handleApplicationActivation(const std::optional<QString>& bundleIdentifier);
    void handleActiveSpaceChange();
    void scheduleMinuteTimer();
    void startRepeatingMinuteTimer();
    void evaluateTriggers();
    std::set<QString> appsOnCurrentSpace() const;
    std::optional<QString> frontmostBundleIdentifier() const;
    Moment moment() const;

    ProfileService& profileService_;
    std::vector<Cancellable> subscriptions_;
    Cancellable minuteTimer_;
    std::optional<QString> currentFrontmostBundleID_;
    std::set<QString> currentSpaceApps_;
    std::optional<QString> lastAutoActivatedProfileID_;
    bool started_ = false;
    // Queued work holds this weakly and does nothing once the engine is gone.
    std::shared_ptr<ProfileTriggerEngine*> self_;
};

} // namespace palvo
