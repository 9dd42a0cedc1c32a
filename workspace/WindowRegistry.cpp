/*
 * Ties the registry's life to the Accessibility permission and answers filtered questions about
 * the tracked windows. A granted status starts observation, any other status stops it, and
 * stopping empties the list, so the queries then return nothing. The queries change no state: they
 * walk `windows_` and copy out the matches.
 */
#include "workspace/WindowRegistry.h"

#include "app/services/PermissionsService.h"
#include "foundation/RunLoop.h"

namespace palvo {

namespace {

constexpr double kMinimumPreviewExtent = 100;

bool isPreviewableOpenWindow(const AppWindow& window)
{
    if (window.isMinimized)
        return false;
    if (window.frame && (window.frame->width() < kMinimumPreviewExtent || window.frame->height() < kMinimumPreviewExtent))
        return false;
    if (!window.cgWindowID)
        return false;
    // The window server has the last word on size. A window without an Accessibility frame passes
    // the check above, yet is refused here if the server reports 300 x 40 or no bounds.
    const auto bounds = WindowRegistry::windowServerBounds(*window.cgWindowID);
    return bounds && bounds->width() >= kMinimumPreviewExtent && bounds->height() >= kMinimumPreviewExtent;
}

} // namespace

const QSet<QString>& WindowRegistry::ignoredBundleIdentifiers()
{
    static const QSet<QString> identifiers {
        QStringLiteral("com.apple.notificationcenterui"),
        QStringLiteral("com.apple.WindowManager"),
        QStringLiteral("com.apple.dock"),
    };
    return identifiers;
}

WindowRegistry::WindowRegistry()
{
    assertMainThread("WindowRegistry");
    auto& permissions = PermissionsService::shared();
    // Callbacks hold this token weakly beside `this`; once it is gone they return before touching
    // the registry.
    std::weak_ptr<int> weak = alive_;
    permissionsCancellable_ = permissions.accessibility().publisher().removeDuplicates().receiveOnMain().sink([this, weak](const PermissionStatus& status) {
        if (weak.lock())
            handleAccessibilityStatus(status);
    });
    // Covers a permission granted before construction. The flag prevents a second start if the
    // subscription has already caused one.
    if (permissions.accessibility().get() == PermissionStatus::granted && !observationsActive_)
        startObservation();
}

WindowRegistry::~WindowRegistry()
{
    // The token goes first, so a callback still queued finds it expired while the rest is torn
    // down.
    alive_.reset();
    permissionsCancellable_.cancel();
    stopObservation();
}

void WindowRegistry::handleAccessibilityStatus(PermissionStatus status)
{
    if (status == PermissionStatus::granted) {
        if (!observationsActive_)
            startObservation();
    } else {
        stopObservation();
    }
}

// --- Queries ---------------------------------------------------------------------------

QList<AppWindow> WindowRegistry::windowsForBundleIdentifier(const QString& bundleIdentifier) const
{
    QList<AppWindow> result;
    for (const auto& window : windows_.get())
        if (window.bundleIdentifier == bundleIdentifier)
            result.append(window);
    return result;
}

QList<AppWindow> WindowRegistry::minimizedWindows() const
{
    QList<AppWindow> result;
    for (const auto& window : windows_.get())
        if (window.isMinimized)
            result.append(window);
    return result;
}

QList<AppWindow> WindowRegistry::visibleWindows() const
{
    QList<AppWindow> result;
    for (const auto& window : windows_.get())
        if (isPreviewableOpenWindow(window))
            result.append(window);
    return result;
}

QList<AppWindow> WindowRegistry::windowsIncludingMinimized(bool includingMinimized) const
{
    QList<AppWindow> result;
    result.reserve(windows_.get().size());
    for (const auto& window : windows_.get()) {
        if (window.isMinimized) {
            // A minimized window skips the size checks and needs just a window-server number.
            if (includingMinimized && window.cgWindowID)
                result.append(window);
        } else if (isPreviewableOpenWindow(window)) {
            result.append(window);
        }
    }
    return result;
}

} // namespace palvo
