/*
 * Picks the dock profile that fits the current moment and activates it. Start fills a cache of the
 * frontmost application and the applications on the current Space, then subscribes to workspace
 * events and starts a minute timer. Events refresh the cache before evaluating, while the timer
 * evaluates with the cached applications and a fresh clock reading. Each evaluation scores the
 * profiles against one snapshot, then compares the winner with the active profile and the engine's
 * last own choice before switching.
 */
#include "profiles/ProfileTriggerEngine.h"

#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "profiles/ProfileService.h"

namespace palvo {

// The engine's raw pointer sits in a shared pointer that callbacks hold only weakly. When the
// engine is destroyed, locking fails and late callbacks do nothing.
ProfileTriggerEngine::ProfileTriggerEngine()
    : profileService_(ProfileService::shared())
    , self_(std::make_shared<ProfileTriggerEngine*>(this))
{
}

ProfileTriggerEngine::~ProfileTriggerEngine() = default;

void ProfileTriggerEngine::start()
{
    // A second start would register the observers again and evaluate twice for each event.
    if (started_)
        return;
    started_ = true;
    currentFrontmostBundleID_ = frontmostBundleIdentifier();
    currentSpaceApps_ = appsOnCurrentSpace();
    if (auto workspace = Platform::find<Workspace>()) {
        std::weak_ptr<ProfileTriggerEngine*> weak = self_;
        subscriptions_.push_back(workspace->addObserver(WorkspaceNotification::didActivateApplication, [weak](const WorkspaceEvent& event) {
            if (auto self = weak.lock()) {
                std::optional<QString> identifier;
                if (event.application)
                    identifier = event.application->bundleIdentifier;
                (*self)->handleApplicationActivation(identifier);
            }
        }));
        subscriptions_.push_back(workspace->addObserver(WorkspaceNotification::activeSpaceDidChange, [weak](const WorkspaceEvent&) {
            if (auto self = weak.lock())
                (*self)->handleActiveSpaceChange();
        }));
    }
    scheduleMinuteTimer();
    evaluateTriggers();
}

std::optional<QString> ProfileTriggerEngine::frontmostBundleIdentifier() const
{
    auto workspace = Platform::find<Workspace>();
    if (!workspace)
        return std::nullopt;
    const auto app = workspace->frontmostApplication();
    return app ? app->bundleIdentifier : std::nullopt;
}

void ProfileTriggerEngine::handleApplicationActivation(const std::optional<QString>& bundleIdentifier)
{
    // An activation event may carry no application or no identifier; the workspace is then asked
    // directly.
    currentFrontmostBundleID_ = bundleIdentifier ? bundleIdentifier : frontmostBundleIdentifier();
    currentSpaceApps_ = appsOnCurrentSpace();
    evaluateTriggers();
}

void ProfileTriggerEngine::handleActiveSpaceChange()
{
    currentSpaceApps_ = appsOnCurrentSpace();
    evaluateTriggers();
}

double ProfileTriggerEngine::secondsToNextWholeMinute(const QDateTime& now)
{
    const QTime time = now.time();
    const double intoMinute = time.second() + time.msec() / 1000.0;
    // At 42.5 seconds past the minute the result is 17.5. At 59.8 it is 1.0 instead of 0.2, so the
    // timer then fires shortly after the minute has turned.
    return std::max(1.0, 60.0 - intoMinute);
}

void ProfileTriggerEngine::scheduleMinuteTimer()
{
    const double interval = secondsToNextWholeMinute(RunLoop::main().wallClock().toLocalTime());
    std::weak_ptr<ProfileTriggerEngine*> weak = self_;
    minuteTimer_ = RunLoop::main().schedule(interval, [weak] {
        // The follow-up is posted because it replaces minuteTimer_, the very timer whose callback
        // is running here.
        postToMain([weak] {
            if (auto self = weak.lock())
                (*self)->startRepeatingMinuteTimer();
        });
    });
}

void ProfileTriggerEngine::startRepeatingMinuteTimer()
{
    evaluateTriggers();
    std::weak_ptr<ProfileTriggerEngine*> weak = self_;
    minuteTimer_ = RunLoop::main().scheduleRepeating(60.0, [weak] {
        postToMain([weak] {
            if (auto self = weak.lock())
                (*self)->evaluateTriggers();
        });
    });
}

std::set<QString> ProfileTriggerEngine::appsOnCurrentSpace() const
{
    std::set<QString> result;
    auto windowServer = Platform::find<WindowServer>();
    auto workspace = Platform::find<Workspace>();
    if (!windowServer || !workspace)
        return result;
    const std::optional<QString> own = workspace->mainBundleIdentifier();
    for (const WindowInfo& window : windowServer->windowList(windowListOnScreenOnly | windowListExcludeDesktopElements, 0)) {
        if (!window.ownerPID)
            continue;
        const auto owner = workspace->runningApplication(*window.ownerPID);
        if (!owner || !owner->bundleIdentifier)
            continue;
        if (own && *own == *owner->bundleIdentifier)
            continue;
        // A window without a layer counts as an ordinary one; only a known layer other than 0
        // rules it out.
        if (window.layer && *window.layer != 0)
            continue;
        result.insert(*owner->bundleIdentifier);
    }
    return result;
}

namespace {
// Weekday numbers of the Gregorian calendar: 1 = Sunday ... 7 = Saturday.
qint64 weekdayNumber(const QDate& date) { return date.dayOfWeek() % 7 + 1; }
} // namespace

bool ProfileTriggerEngine::matches(const ProfileTrigger& trigger, const Moment& moment)
{
    if (const auto* app = trigger.frontmostApp())
        return moment.frontmostBundleID && *moment.frontmostBundleID == app->bundleIdentifier;
    if (const auto* space = trigger.space())
        return moment.spaceApps.contains(space->bundleIdentifier);
    const TimeOfDayTrigger& time = *trigger.timeOfDay();
    // Qt numbers Monday 1 to Sunday 7, so Sunday becomes 7 % 7 + 1 = 1 and Saturday 6 % 7 + 1 = 7.
    if (!time.weekdays.contains(weekdayNumber(moment.localTime.date())))
        return false;
    const qint64 minute = moment.localTime.time().hour() * 60 + moment.localTime.time().minute();
    const qint64 start = time.startMinuteOfDay;
    const qint64 end = time.endMinuteOfDay;
    if (start == end)
        return false;
    // The end minute is excluded: 540 to 1020 matches from 9:00 through 16:59.
    if (start < end)
        return start <= minute && minute < end;
    // The range runs past midnight. With start 1320 and end 360, minute 1380 passes the first test
    // and minute 100 the second, while 700 fails both.
    return minute >= start || minute < end;
}

std::optional<DockProfile> ProfileTriggerEngine::bestMatch(const std::vector<DockProfile>& profiles, const Moment& moment)
{
    const DockProfile* best = nullptr;
    qint64 bestScore = 0;
    for (const DockProfile& profile : profiles) {
        qint64 score = 0;
        for (const ProfileTrigger& trigger : profile.triggers) {
            if (matches(trigger, moment))
                score = std::max(score, specificity(trigger.kindCase()));
        }
        // Zero stands for no match, which is why specificity adds one to the kind; a profile
        // without triggers is never chosen.
        if (score == 0)
            continue;
        if (!best || score > bestScore || (score == bestScore && profile.dateCreated < best->dateCreated)) {
            best = &profile;
            bestScore = score;
        }
    }
    return best ? std::optional<DockProfile>(*best) : std::nullopt;
}

ProfileTriggerEngine::Moment ProfileTriggerEngine::moment() const
{
    return Moment { RunLoop::main().wallClock().toLocalTime(), currentFrontmostBundleID_, currentSpaceApps_ };
}

void ProfileTriggerEngine::evaluateTriggers()
{
    const std::vector<DockProfile>& profiles = profileService_.profiles.peek();
    // The profile the engine chose last was deleted: nothing is left for the user to
    // return to, so automatic switching starts afresh.
    if (lastAutoActivatedProfileID_ && !profileService_.profile(*lastAutoActivatedProfileID_))
        lastAutoActivatedProfileID_.reset();
    const auto best = bestMatch(profiles, moment());
    // When nothing matches, the active profile stays; there is no fallback profile to return to.
    if (!best)
        return;
    const QString active = profileService_.activeProfileID.peek();
    // The last automatic choice is left untouched here, so a best match the user picked by hand
    // does not count as the engine's own.
    if (best->id == active)
        return;
    // If the engine chose A and the user then picked B, the last choice A differs from the active
    // B and nothing is switched. Once A is active again, the two agree and switching resumes.
    if (!lastAutoActivatedProfileID_ || *lastAutoActivatedProfileID_ == active) {
        lastAutoActivatedProfileID_ = best->id;
        profileService_.activateProfile(best->id);
    }
}

} // namespace palvo
