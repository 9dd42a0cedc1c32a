#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace palvo {

// What other programs, scripts and links ask of Palvo through URLs of the "palvo" scheme
// (palvo://launchpad/show, palvo://dock/hide, palvo://profile/next, palvo://install-widget
// ?url=https://…), and the files opened with it (theme packages to import). Every URL and
// file is outside input: routed by the fixed table below, never handed to a shell.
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
    void openURLs(const QList<QUrl>& urls);
    // The arguments of a start (or of a second start handed over): "palvo:" URLs,
    // "file:" URLs and file paths; anything else is left out.
    static QList<QUrl> urlsFromArguments(const QStringList& arguments, const QString& workingFolder);

    void handleCommandURL(const QUrl& url);
    void handleDockCommand(const QString& path);
    void handleProfileCommand(const QString& path, const QList<QPair<QString, QString>>& queryItems);
    // Asks the user, downloads over HTTPS, verifies and installs a widget plug-in.
    void installWidgetFromLink(const QUrl& url);

private:
    Host host_;
    std::shared_ptr<UrlCommands*> self_;
};

} // namespace palvo
