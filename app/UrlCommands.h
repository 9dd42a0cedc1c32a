#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace palvo {

struct UrlRequest;

// What other programs, scripts and links ask of Palvo through URLs of the "palvo" scheme
// (palvo://launchpad/show, palvo://dock/hide, palvo://profile/next, palvo://install-widget
// ?url=https://…), and the files opened with it (theme packages to import). Every URL and
// file is outside input: routed by the fixed table of readUrlRequest, never handed to
// a shell.
// Main thread only.
class UrlCommands {
public:
    struct Host {
        std::function<void()> showSettingsWindow;
        // Ends this run and starts Palvo again once it has ended.
        std::function<void()> restartApplication;
    };
    explicit UrlCommands(Host host);
    ~UrlCommands();

    // The command URLs first, in order; then every other URL imported as a theme; the
    // settings window when an import succeeded, then one alert for the first failure.
    // Alerts wait their turn after the request (presentAlert): never one inside another.
    // (urlsFromArguments, in UrlRequest.h, makes the URLs of a start's arguments.)
    void openURLs(const QList<QUrl>& urls);

    // Carries out the request of one "palvo" URL (readUrlRequest).
    void handleCommandURL(const QUrl& url);

private:
    void activateProfile(const UrlRequest& request);
    // Asks the user, downloads over HTTPS, verifies and installs a widget plug-in. Each
    // step after an alert runs from its answer.
    void installWidget(const UrlRequest& request);
    static void downloadWidget(std::weak_ptr<UrlCommands*> weak, const QUrl& url, const std::optional<QByteArray>& digest, const QString& fileName);
    static void installDownloadedWidget(std::weak_ptr<UrlCommands*> weak, const QString& bundle, bool replace, const QString& fileName);
    // The folder a downloaded bundle was unpacked into, removed once it is installed or not.
    static QString downloadFolderOf(const QString& bundle);

    Host host_;
    std::shared_ptr<UrlCommands*> self_;
};

} // namespace palvo
