#pragma once

#include "foundation/Cancellable.h"

#include <functional>

namespace palvo {

// The software updater: checks the release feed for a newer version and brings its own
// user interface for what it finds. Its three settings are its own (it keeps them in the
// application's defaults).
class SoftwareUpdater {
public:
    virtual ~SoftwareUpdater() = default;
    // Whether a check can start now (a feed is set and no check is running).
    virtual bool canCheckForUpdates() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool checks) = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool downloads) = 0;
    // Whether the updater downloads and installs what it finds: where it only tells the
    // user about a release, the download setting has no effect.
    virtual bool downloadsUpdates() const { return true; }
    // Seconds between automatic checks.
    virtual double updateCheckInterval() const = 0;
    virtual void setUpdateCheckInterval(double seconds) = 0;
    // Runs `handler` on the main thread after any of the four values changed.
    [[nodiscard]] virtual Cancellable observeChanges(std::function<void()> handler) = 0;
    // A check the user asked for: every outcome is shown.
    virtual void checkForUpdates() = 0;
    // A check of its own: only a newer version is shown.
    virtual void checkForUpdatesInBackground() = 0;
};

} // namespace palvo
