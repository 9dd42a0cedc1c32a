/*
 * Carries out palvo URLs and imports opened theme files. openURLs separates the two, and
 * handleCommandURL turns a command into calls on the shared services. Installing a widget is a
 * chain of callbacks: installWidget asks, downloadWidget fetches and may ask about replacing, and
 * installDownloadedWidget installs and offers a restart. Those later steps are static and carry a
 * weak reference to self_, because the answer to an alert may come after this object is gone.
 */
#include "app/UrlCommands.h"

#include "app/UrlRequest.h"
#include "foundation/Localization.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "platform/Alerts.h"
#include "platform/Platform.h"
#include "profiles/ProfileService.h"
#include "settings_store/PalvoPreferences.h"
#include "start_menu/StartMenuService.h"
#include "themes/ThemeErrors.h"
#include "themes/ThemeImport.h"
#include "themes/ThemeManager.h"
#include "widget_plugins/ExternalWidgetLoader.h"
#include "widget_plugins/MarketplaceClient.h"

#include <QDir>
#include <QFileInfo>

namespace palvo {

namespace {

// Every alert here answers a request from outside (another program, a link, a later
// start): it waits its turn after the request's handler (presentAlert), so that a flood
// of requests neither nests alerts nor shows the same one twice.
void queueAlert(const QString& message, const QString& informative, AlertStyle style, QStringList buttons = { QStringLiteral("OK") },
    std::function<void(int)> answered = {})
{
    Alert alert;
    alert.messageText = message;
    alert.informativeText = informative;
    alert.style = style;
    alert.buttons = std::move(buttons);
    // The callback receives the index of the chosen button in the order given, so 0 is the first
    // one.
    presentAlert(std::move(alert), std::move(answered));
}

} // namespace

// self_ boxes a pointer to this object. Callbacks hold the box weakly and must check both the box
// and the pointer in it before use.
UrlCommands::UrlCommands(Host host)
    : host_(std::move(host))
    , self_(std::make_shared<UrlCommands*>(this))
{
}

// The box normally expires with this object. Clearing the pointer covers a callback that has the
// box locked at that moment.
UrlCommands::~UrlCommands() { *self_ = nullptr; }

void UrlCommands::openURLs(const QList<QUrl>& urls)
{
    QList<QUrl> others;
    for (const QUrl& url : urls) {
        // QUrl keeps schemes in lower case, so a link written PALVO: matches as well.
        if (url.scheme() == u"palvo")
            handleCommandURL(url);
        else
            others << url;
    }
    bool imported = false;
    std::optional<QString> firstFailure;
    for (const QUrl& url : others) {
        // The try block sits inside the loop so that one bad file does not stop the rest. Of three
        // files with a broken second one, the first and third are imported, the settings window
        // opens and one alert names the second's error.
        try {
            // Thrown rather than reported here, so that it counts as a failure like those of the
            // import itself.
            if (!url.isLocalFile())
                throw ThemeOperationError(localized("Only files on this computer can be imported."));
            importTheme(ThemeManager::shared(), url.toLocalFile());
            imported = true;
        } catch (const ThemeOperationError& error) {
            if (!firstFailure)
                firstFailure = error.localizedDescription();
        } catch (const std::exception& error) {
            if (!firstFailure)
                firstFailure = QString::fromLocal8Bit(error.what());
        }
    }
    // The host may leave this callback empty, and calling an empty std::function would throw.
    if (imported && host_.showSettingsWindow)
        host_.showSettingsWindow();
    if (firstFailure)
        queueAlert(QStringLiteral("Could not import theme"), *firstFailure, AlertStyle::warning);
}

void UrlCommands::handleCommandURL(const QUrl& url)
{
    const UrlRequest request = readUrlRequest(url);
    using Target = UrlRequest::Target;
    using Visibility = UrlRequest::Visibility;
    switch (request.target) {
    // A URL that asks for nothing known is ignored without an alert.
    case Target::none: break;
    case Target::installWidget: installWidget(request); break;
    case Target::launchpad: {
        LaunchpadOverlayService& launchpad = LaunchpadOverlayService::shared();
        if (request.visibility == Visibility::show)
            launchpad.present();
        else if (request.visibility == Visibility::hide)
            launchpad.setPresented(false);
        else if (launchpad.isPresented().get())
            launchpad.setPresented(false);
        else
            launchpad.present();
        break;
    }
    case Target::startMenu: {
        StartMenuService& startMenu = StartMenuService::shared();
        if (request.visibility == Visibility::show)
            startMenu.open();
        else if (request.visibility == Visibility::hide)
            startMenu.close();
        else
            startMenu.toggle();
        break;
    }
    case Target::dock: {
        auto& autohides = PalvoPreferences::shared().autohidesWindow;
        const bool current = autohides.peek();
        // The setting is the reverse of the request: showing the dock turns autohide off and
        // hiding it turns autohide on. A toggle with autohide on gives false, so the dock stays
        // shown.
        const bool wanted = request.visibility == Visibility::show ? false : request.visibility == Visibility::hide ? true : !current;
        if (wanted != current)
            autohides.set(wanted);
        break;
    }
    case Target::profile: activateProfile(request); break;
    }
}

void UrlCommands::activateProfile(const UrlRequest& request)
{
    ProfileService& service = ProfileService::shared();
    // A local copy, so the loops and the ids passed on do not depend on the service's list while
    // it switches profiles.
    const std::vector<DockProfile> profiles = service.profiles.peek();
    if (profiles.empty())
        return;
    // An id that matches no profile is no error: the search goes on with the name, then with the
    // word from the path.
    if (request.profileID)
        for (const DockProfile& profile : profiles)
            if (profile.id == *request.profileID)
                return service.activateProfile(profile.id);
    if (request.profileName)
        for (const DockProfile& profile : profiles)
            if (profile.name.compare(*request.profileName, Qt::CaseInsensitive) == 0)
                return service.activateProfile(profile.id);
    const int count = int(profiles.size());
    // Stays 0 when the active profile is not in the list, so "next" then leads to the second
    // profile, if there is one.
    int current = 0;
    for (int i = 0; i < count; ++i)
        if (profiles[std::size_t(i)].id == service.activeProfileID.peek()) {
            current = i;
            break;
        }
    const QString& word = request.profileWord;
    if (word.isEmpty())
        return;
    // Wraps around: with three profiles and the last one active, (2 + 1) % 3 gives 0.
    if (word == u"next")
        return service.activateProfile(profiles[std::size_t((current + 1) % count)].id);
    // The count is added first because -1 % 3 is -1 in C++. From the first of three, (0 + 3 - 1) %
    // 3 gives 2.
    if (word == u"previous" || word == u"prev")
        return service.activateProfile(profiles[std::size_t((current + count - 1) % count)].id);
    for (const DockProfile& profile : profiles)
        if (profile.id == word)
            return service.activateProfile(profile.id);
    // The word arrives in lower case, so names are compared without regard to case. A profile
    // named "next" is reached through the query's name, as the word is taken as a step above.
    for (const DockProfile& profile : profiles)
        if (profile.name.compare(word, Qt::CaseInsensitive) == 0)
            return service.activateProfile(profile.id);
}

void UrlCommands::installWidget(const UrlRequest& request)
{
    // A refused request carries no download, so it must end here.
    if (request.refusal) {
        queueAlert(request.refusal->message, request.refusal->informative, AlertStyle::warning);
        return;
    }
    // Copied out of the request, which may no longer exist when the user answers.
    const QUrl url = request.download;
    const std::optional<QByteArray> digest = request.sha256;
    const QString fileName = QFileInfo(url.path()).fileName();
    // Nothing is downloaded before the user agreed to this host and file.
    std::weak_ptr<UrlCommands*> weak = self_;
    queueAlert(localized("Install a widget from %1?").arg(url.host()),
        localized("Palvo will download \u201c%1\u201d from %2 and add it to your widgets. Only install widgets from sources you trust.")
            .arg(fileName.isEmpty() ? url.path() : fileName, url.host()),
        AlertStyle::warning, { localized("Download and Install"), localized("Cancel") }, [weak, url, digest, fileName](int answer) {
            if (answer == 0)
                downloadWidget(weak, url, digest, fileName);
        });
}

void UrlCommands::downloadWidget(std::weak_ptr<UrlCommands*> weak, const QUrl& url, const std::optional<QByteArray>& digest, const QString& fileName)
{
    MarketplaceClient::shared().downloadArchive(url, digest, [weak, fileName](std::optional<QString> bundle, QString error) {
        if (!bundle)
            return queueAlert(QStringLiteral("Couldn't install widget"), error, AlertStyle::warning);
        // The bundle's file name is what the loader is asked about, so a download with the same
        // file name counts as a replacement.
        const QString name = QFileInfo(*bundle).fileName();
        if (!ExternalWidgetLoader::shared().isInstalled(name))
            return installDownloadedWidget(weak, *bundle, false, fileName);
        // The bundle stays on disk while the question is open. Installing removes its folder, and
        // so must declining, since no later step would.
        queueAlert(localized("Replace the installed widget \u201c%1\u201d?").arg(name),
            localized("A widget plug-in of that name is already installed. Replacing it removes the installed copy."), AlertStyle::warning,
            { localized("Replace"), localized("Cancel") }, [weak, bundle = *bundle, fileName](int answer) {
                if (answer == 0)
                    installDownloadedWidget(weak, bundle, true, fileName);
                else
                    QDir(downloadFolderOf(bundle)).removeRecursively();
            });
    });
}

// Goes two levels up: /tmp/a/b/X gives /tmp/a. Callers delete the result recursively, so this must
// keep in step with the folder layout that downloadArchive makes.
QString UrlCommands::downloadFolderOf(const QString& bundle) { return QFileInfo(QFileInfo(bundle).absolutePath()).absolutePath(); }

void UrlCommands::installDownloadedWidget(std::weak_ptr<UrlCommands*> weak, const QString& bundle, bool replace, const QString& fileName)
{
    QString error;
    const auto installed = ExternalWidgetLoader::shared().install(bundle, replace, &error);
    // Runs before the result is checked, so that success and failure both clean up. The install
    // must be done with the bundle by now.
    QDir(downloadFolderOf(bundle)).removeRecursively();
    if (!installed)
        return queueAlert(QStringLiteral("Couldn't install widget"), error, AlertStyle::warning);
    queueAlert(QStringLiteral("Widget installed"), QStringLiteral("Restart Palvo to start using ") + fileName + QLatin1Char('.'), AlertStyle::informational,
        { QStringLiteral("Restart Palvo"), QStringLiteral("Later") }, [weak](int choice) {
            auto self = weak.lock();
            // The order matters: the box must still exist before the pointer in it is read, and
            // that must be set before the host is reached. Otherwise the choice does nothing.
            if (choice == 0 && self && *self && (*self)->host_.restartApplication)
                (*self)->host_.restartApplication();
        });
}

} // namespace palvo
