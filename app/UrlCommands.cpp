#include "app/UrlCommands.h"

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
#include <QRegularExpression>
#include <QUrlQuery>

namespace palvo {

namespace {

int presentAlert(const QString& message, const QString& informative, AlertStyle style, QStringList buttons = { QStringLiteral("OK") })
{
    auto alerts = Platform::find<Alerts>();
    if (!alerts)
        return -1;
    Alert alert;
    alert.messageText = message;
    alert.informativeText = informative;
    alert.style = style;
    alert.buttons = std::move(buttons);
    return alerts->runModal(alert);
}

std::optional<QString> firstItem(const QList<QPair<QString, QString>>& items, const QString& name)
{
    for (const auto& [key, value] : items)
        if (key == name)
            return value;
    return std::nullopt;
}

} // namespace

UrlCommands::UrlCommands(Host host)
    : host_(std::move(host))
    , self_(std::make_shared<UrlCommands*>(this))
{
}

UrlCommands::~UrlCommands() { *self_ = nullptr; }

QList<QUrl> UrlCommands::urlsFromArguments(const QStringList& arguments, const QString& workingFolder)
{
    QList<QUrl> urls;
    for (const QString& argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(QLatin1String("--")))
            continue;
        if (argument.startsWith(QLatin1String("palvo:")) || argument.startsWith(QLatin1String("file:"))) {
            const QUrl url(argument, QUrl::StrictMode);
            if (url.isValid())
                urls << url;
            continue;
        }
        // Anything else is a file path, relative to where the start was made.
        urls << QUrl::fromLocalFile(QDir(workingFolder).absoluteFilePath(argument));
    }
    return urls;
}

void UrlCommands::openURLs(const QList<QUrl>& urls)
{
    QList<QUrl> others;
    for (const QUrl& url : urls) {
        if (url.scheme() == u"palvo")
            handleCommandURL(url);
        else
            others << url;
    }
    bool imported = false;
    std::optional<QString> firstFailure;
    for (const QUrl& url : others) {
        try {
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
    if (imported && host_.showSettingsWindow)
        host_.showSettingsWindow();
    if (firstFailure)
        presentAlert(QStringLiteral("Could not import theme"), *firstFailure, AlertStyle::warning);
}

void UrlCommands::handleCommandURL(const QUrl& url)
{
    if (url.scheme() != u"palvo")
        return;
    const QString command = url.host().toLower();
    const QString path = url.path().toLower();
    QList<QPair<QString, QString>> items;
    if (url.hasQuery())
        items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const bool show = path == u"/show" || path == u"/present";
    const bool hide = path == u"/hide" || path == u"/dismiss";
    if (command == u"install-widget") {
        installWidgetFromLink(url);
    } else if (command == u"launchpad") {
        LaunchpadOverlayService& launchpad = LaunchpadOverlayService::shared();
        if (show)
            launchpad.present();
        else if (hide)
            launchpad.setPresented(false);
        else if (launchpad.isPresented().get())
            launchpad.setPresented(false);
        else
            launchpad.present();
    } else if (command == u"start-menu") {
        StartMenuService& startMenu = StartMenuService::shared();
        if (show)
            startMenu.open();
        else if (hide)
            startMenu.close();
        else
            startMenu.toggle();
    } else if (command == u"dock") {
        handleDockCommand(path);
    } else if (command == u"profile") {
        handleProfileCommand(path, items);
    }
}

void UrlCommands::handleDockCommand(const QString& path)
{
    auto& autohides = PalvoPreferences::shared().autohidesWindow;
    const bool current = autohides.peek();
    const bool wanted = path == u"/show" ? false : path == u"/hide" ? true : !current;
    if (wanted != current)
        autohides.set(wanted);
}

void UrlCommands::handleProfileCommand(const QString& path, const QList<QPair<QString, QString>>& queryItems)
{
    ProfileService& service = ProfileService::shared();
    const std::vector<DockProfile> profiles = service.profiles.peek();
    if (profiles.empty())
        return;
    if (auto id = firstItem(queryItems, QStringLiteral("id")); id && !id->isEmpty())
        for (const DockProfile& profile : profiles)
            if (profile.id == *id)
                return service.activateProfile(profile.id);
    if (auto name = firstItem(queryItems, QStringLiteral("name")); name && !name->isEmpty())
        for (const DockProfile& profile : profiles)
            if (profile.name.compare(*name, Qt::CaseInsensitive) == 0)
                return service.activateProfile(profile.id);
    const int count = int(profiles.size());
    int current = 0;
    for (int i = 0; i < count; ++i)
        if (profiles[std::size_t(i)].id == service.activeProfileID.peek()) {
            current = i;
            break;
        }
    QString word = path;
    while (word.startsWith(QLatin1Char('/')))
        word.remove(0, 1);
    while (word.endsWith(QLatin1Char('/')))
        word.chop(1);
    if (word.isEmpty())
        return;
    if (word == u"next")
        return service.activateProfile(profiles[std::size_t((current + 1) % count)].id);
    if (word == u"previous" || word == u"prev")
        return service.activateProfile(profiles[std::size_t((current + count - 1) % count)].id);
    for (const DockProfile& profile : profiles)
        if (profile.id == word)
            return service.activateProfile(profile.id);
    for (const DockProfile& profile : profiles)
        if (profile.name.compare(word, Qt::CaseInsensitive) == 0)
            return service.activateProfile(profile.id);
}

void UrlCommands::installWidgetFromLink(const QUrl& link)
{
    const auto items = QUrlQuery(link).queryItems(QUrl::FullyDecoded);
    const auto value = firstItem(items, QStringLiteral("url"));
    QUrl url;
    if (value && !value->isEmpty())
        url = QUrl(*value, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.scheme().toLower() != u"https" || url.host().isEmpty()) {
        presentAlert(QStringLiteral("Invalid widget install link"), QStringLiteral("The link did not include a valid HTTPS download URL."),
            AlertStyle::warning);
        return;
    }
    url.setScheme(QStringLiteral("https"));
    // A digest, when the link carries one, must be a SHA-256 in hex.
    std::optional<QByteArray> digest;
    if (auto given = firstItem(items, QStringLiteral("sha256"))) {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
        if (!hex.match(*given).hasMatch()) {
            presentAlert(QStringLiteral("Invalid widget install link"), localized("The link's SHA-256 digest is not 64 hexadecimal digits."), AlertStyle::warning);
            return;
        }
        digest = given->toLatin1().toLower();
    }
    const QString fileName = QFileInfo(url.path()).fileName();
    // Nothing is downloaded before the user agreed to this host and file.
    const int answer = presentAlert(localized("Install a widget from %1?").arg(url.host()),
        localized("Palvo will download \u201c%1\u201d from %2 and add it to your widgets. Only install widgets from sources you trust.")
            .arg(fileName.isEmpty() ? url.path() : fileName, url.host()),
        AlertStyle::warning, { localized("Download and Install"), localized("Cancel") });
    if (answer != 0)
        return;
    std::weak_ptr<UrlCommands*> weak = self_;
    MarketplaceClient::shared().downloadArchive(url, digest, [weak, fileName](std::optional<QString> bundle, QString error) {
        auto failed = [](const QString& reason) { presentAlert(QStringLiteral("Couldn't install widget"), reason, AlertStyle::warning); };
        if (!bundle)
            return failed(error);
        const QString downloadFolder = QFileInfo(QFileInfo(*bundle).absolutePath()).absolutePath();
        ExternalWidgetLoader& loader = ExternalWidgetLoader::shared();
        const QString name = QFileInfo(*bundle).fileName();
        bool replace = false;
        if (loader.isInstalled(name)) {
            replace = presentAlert(localized("Replace the installed widget \u201c%1\u201d?").arg(name),
                          localized("A widget plug-in of that name is already installed. Replacing it removes the installed copy."),
                          AlertStyle::warning, { localized("Replace"), localized("Cancel") })
                == 0;
            if (!replace) {
                QDir(downloadFolder).removeRecursively();
                return;
            }
        }
        const auto installed = loader.install(*bundle, replace, &error);
        QDir(downloadFolder).removeRecursively();
        if (!installed)
            return failed(error);
        const int choice = presentAlert(QStringLiteral("Widget installed"), QStringLiteral("Restart Palvo to start using ") + fileName + QLatin1Char('.'),
            AlertStyle::informational, { QStringLiteral("Restart Palvo"), QStringLiteral("Later") });
        auto self = weak.lock();
        if (choice == 0 && self && *self && (*self)->host_.restartApplication)
            (*self)->host_.restartApplication();
    });
}

} // namespace palvo
