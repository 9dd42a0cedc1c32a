// The simulated desktop's set-up (screens, permissions, native libraries) and the
// notifications it posts.

#include "platform/sim/SimDesktop.h"

#include "foundation/RunLoop.h"

namespace palvo {

const QString SimDesktop::kSkyLightPath = QStringLiteral("/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight");
const QString SimDesktop::kHIServicesPath = QStringLiteral(
    "/System/Library/Frameworks/ApplicationServices.framework/Versions/A/Frameworks/HIServices.framework/Versions/A/HIServices");

namespace {

// Tells the active observers of one of the desktop's change lists, later on the main
// queue, as the system delivers its notifications. An observer cancelled before then is
// not called.
template <class Observers>
void postChange(std::weak_ptr<SimDesktop> desktop, Observers SimDesktop::*observers)
{
    // Without a run loop there is no queue to post to, so the change stands but nobody is told.
    if (!RunLoop::isInstalled())
        return;
    postToMain([weak = std::move(desktop), observers] {
        auto self = weak.lock();
        if (!self)
            return;
        // The list is read at delivery, so an observer added after the change was posted is called
        // too. The copy lets handlers add or remove observers during the loop, while the active
        // flag is checked right before each call.
        const auto current = (*self).*observers;
        for (const auto& observer : current)
            if (observer->active)
                observer->handler();
    });
}

} // namespace

SimDesktop::SimDesktop()
{
    // Set directly and not through setScreens, which would post a change: weak_from_this has
    // nothing to point to during construction.
    screens_.append(Screen { QStringLiteral("sim-display-1"), QStringLiteral("Built-in Display"), Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), 2.0 });
    // These two start granted; the others start undecided, so a test that needs them must call
    // setPermission.
    permissions_[Permission::accessibility] = PermissionStatus::granted;
    permissions_[Permission::screenCapture] = PermissionStatus::granted;
    permissions_[Permission::userFolders] = PermissionStatus::notDetermined;
    permissions_[Permission::finderAutomation] = PermissionStatus::notDetermined;
    permissions_[Permission::systemEventsAutomation] = PermissionStatus::notDetermined;
    permissions_[Permission::location] = PermissionStatus::notDetermined;
}

SimDesktop::~SimDesktop() = default;

// --- Screens -----------------------------------------------------------------------

void SimDesktop::setScreens(QList<Screen> screens)
{
    screens_ = std::move(screens);
    // Falls back to the first screen when the chosen one is gone: with index 2 and two screens
    // left, the index becomes 0. An index that still fits is kept, even if another screen now has
    // that place.
    if (mainScreenIndex_ >= screens_.size())
        mainScreenIndex_ = 0;
    postScreenChange();
}

void SimDesktop::setMainScreenIndex(int index)
{
    // Stored unchecked, as mainScreen handles an index out of range. Observers are told even if
    // the index is the same as before.
    mainScreenIndex_ = index;
    postScreenChange();
}

std::optional<Screen> SimDesktop::mainScreen() const
{
    if (screens_.isEmpty())
        return std::nullopt;
    // Checks both ends, so -1, or 5 with two screens, gives the first screen. Only an empty list
    // gives no screen at all.
    if (mainScreenIndex_ >= 0 && mainScreenIndex_ < screens_.size())
        return screens_.at(mainScreenIndex_);
    return screens_.first();
}

// --- Permissions -------------------------------------------------------------------

void SimDesktop::setPermission(Permission which, PermissionStatus status)
{
    // Compares with what permission reports, so setting a permission without an entry to
    // notDetermined stores nothing and tells nobody.
    if (permission(which) == status)
        return;
    permissions_[which] = status;
    postPermissionChange();
}

PermissionStatus SimDesktop::permission(Permission which) const
{
    // Looks up with find because operator[] would insert an entry and can't be used in a const
    // method.
    auto it = permissions_.find(which);
    return it == permissions_.end() ? PermissionStatus::notDetermined : it->second;
}

// --- Native libraries --------------------------------------------------------------

void SimDesktop::setNativeLibraryAvailable(const QString& path, bool available) { libraryAvailable_[path] = available; }
// Libraries and symbols are recorded apart: making a library unavailable leaves its symbols'
// entries as they were. Neither setter posts a notification.
void SimDesktop::setNativeSymbolAvailable(const QString& symbol, bool available) { symbolAvailable_[symbol] = available; }

// --- Notifications -----------------------------------------------------------------

void SimDesktop::postWorkspace(WorkspaceNotification name, std::optional<RunningApplication> application)
{
    // As with the other changes, a notification posted without a run loop is dropped and not kept
    // for later.
    if (!RunLoop::isInstalled())
        return;
    std::weak_ptr<SimDesktop> weak = weak_from_this();
    // The application travels by value, so observers see it as it was when posted, even if the
    // desktop has changed since.
    postToMain([weak, name, application = std::move(application)] {
        auto self = weak.lock();
        if (!self)
            return;
        // Observers of all workspace notifications share this list, so each is matched by name as
        // well as by its active flag.
        const auto observers = self->workspaceObservers_;
        const WorkspaceEvent event { name, application };
        for (const auto& observer : observers)
            if (observer->active && observer->name == name)
                observer->handler(event);
    });
}

// On a desktop not owned by a shared_ptr, weak_from_this is empty and the posted change reaches
// nobody.
void SimDesktop::postPermissionChange() { postChange(weak_from_this(), &SimDesktop::permissionObservers_); }
void SimDesktop::postScreenChange() { postChange(weak_from_this(), &SimDesktop::screenObservers_); }

} // namespace palvo
