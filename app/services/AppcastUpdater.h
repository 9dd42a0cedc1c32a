#pragma once

#include "platform/SoftwareUpdater.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace palvo {

// One release of the feed.
struct AppcastRelease {
    QVersionNumber version;
    QString displayVersion;
    QUrl link; // where the user downloads it (http or https only)
};

// The newest release of an appcast (an RSS feed whose items name their version in an
// element or enclosure attribute called "shortVersionString" or "version", in any
// namespace, and their page in <link> or the enclosure's url); none when no item names
// a version. Throws nothing: a feed that does not parse gives none and `error`.
std::optional<AppcastRelease> newestAppcastRelease(const QByteArray& feed, QString* error = nullptr);

// The updater of this desktop: reads the appcast at the address stored under
// `feedURLKey` over HTTP(S) and tells the user about a newer version with its download
// page. It installs nothing. With no address (the default) no check can start. Its
// settings live in the application's defaults.
class AppcastUpdater final : public SoftwareUpdater {
public:
    static constexpr const char* feedURLKey = "palvo.updateFeedURL";
    static constexpr const char* automaticallyChecksKey = "palvo.updates.automaticallyChecks";
    static constexpr const char* automaticallyDownloadsKey = "palvo.updates.automaticallyDownloads";
    static constexpr const char* checkIntervalKey = "palvo.updates.checkInterval";
    static constexpr qint64 maximumFeedBytes = 1 << 20;
    // A check still running this long after it started fails, however steadily the
    // server drips its feed.
    static constexpr double checkDeadline = 30.0;

    // `currentVersion`: the running program's version.
    explicit AppcastUpdater(QString currentVersion);
    ~AppcastUpdater() override;

    bool canCheckForUpdates() const override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool checks) override;
    bool automaticallyDownloadsUpdates() const override;
    void setAutomaticallyDownloadsUpdates(bool downloads) override;
    // It only names the release's download page.
    bool downloadsUpdates() const override { return false; }
    double updateCheckInterval() const override;
    void setUpdateCheckInterval(double seconds) override;
    Cancellable observeChanges(std::function<void()> handler) override;
    void checkForUpdates() override;
    void checkForUpdatesInBackground() override;

    // The feed address when it is a usable http(s) URL.
    static std::optional<QUrl> feedURL();

private:
    void check(bool userInitiated);
    void finish(QNetworkReply* reply, bool userInitiated);
    void changed();

    QString currentVersion_;
    std::unique_ptr<QNetworkAccessManager> network_;
    bool checking_ = false;
    struct Observers;
    std::shared_ptr<Observers> observers_;
};

} // namespace palvo
