/*
 * Keeps a list of recently activated application identifiers in memory and in the user defaults.
 * The constructor loads the stored list, seeds it from the running applications if it is empty,
 * then subscribes to activation events. Each event that carries an identifier is posted to the
 * main thread and ends in recordActivation, which reorders the list, publishes it and stores it.
 * Published value and stored copy are written together, so a restart resumes from the last
 * published list.
 */
#include "start_menu/RecentAppsService.h"

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

namespace palvo {

namespace {

std::optional<QString> ownBundleIdentifier()
{
    auto workspace = Platform::find<Workspace>();
    return workspace ? workspace->mainBundleIdentifier() : std::nullopt;
}

void store(const QStringList& list)
{
    PlistValue::Array array;
    for (const QString& identifier : list)
        array.emplace_back(identifier);
    UserDefaults::standard().set(RecentAppsService::defaultsKey, PlistValue(std::move(array)));
}

} // namespace

RecentAppsService::RecentAppsService()
{
    assertMainThread("RecentAppsService::shared");
    recentBundleIdentifiers_.set(UserDefaults::standard().stringList(defaultsKey).value_or(QStringList {}));
    // A seed that finds nothing stores nothing, so the next launch tries again.
    if (recentBundleIdentifiers_.get().isEmpty())
        seedFromRunningApplications();
    auto workspace = Platform::find<Workspace>();
    if (!workspace)
        return;
    observer_ = workspace->addObserver(WorkspaceNotification::didActivateApplication, [weak = std::weak_ptr(self_)](const WorkspaceEvent& event) {
        if (!event.application || !event.application->bundleIdentifier)
            return;
        // The identifier is copied out of the event because the posted task runs later. The weak
        // pointer expires with the service, so a task still queued then does nothing.
        postToMain([weak, bundleIdentifier = *event.application->bundleIdentifier] {
            if (auto self = weak.lock())
                (*self)->recordActivation(bundleIdentifier);
        });
    });
}

RecentAppsService::~RecentAppsService() = default;

void RecentAppsService::seedFromRunningApplications()
{
    auto workspace = Platform::find<Workspace>();
    if (!workspace)
        return;
    const std::optional<QString> own = ownBundleIdentifier();
    QStringList seeded;
    for (const RunningApplication& app : workspace->runningApplications()) {
        // Without a known own identifier the comparison with an empty optional excludes nothing.
        if (app.bundleIdentifier && !app.bundleIdentifier->isEmpty() && app.bundleIdentifier != own)
            seeded.append(*app.bundleIdentifier);
    }
    if (seeded.isEmpty())
        return;
    seeded = seeded.mid(0, capacity);
    recentBundleIdentifiers_.set(seeded);
    store(seeded);
}

void RecentAppsService::recordActivation(const QString& bundleIdentifier)
{
    if (bundleIdentifier.isEmpty() || bundleIdentifier == ownBundleIdentifier())
        return;
    QStringList list = recentBundleIdentifiers_.get();
    // Removing before prepending keeps the identifier unique: with A, B, C stored, activating C
    // gives C, A, B. A new identifier on a full list makes 33 entries, and the cut drops the
    // oldest.
    list.removeAll(bundleIdentifier);
    list.prepend(bundleIdentifier);
    if (list.size() > capacity)
        list = list.mid(0, capacity);
    if (list == recentBundleIdentifiers_.get())
        return;
    recentBundleIdentifiers_.set(list);
    store(list);
}

} // namespace palvo
