#include "app/services/ApplicationInstallService.h"

#include "foundation/Localization.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "platform/Alerts.h"
#include "platform/ApplicationInstallation.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace palvo {

namespace {

QString standardized(const QString& path)
{
    return QDir::cleanPath(path);
}

int runAlert(const QString& message, const QString& informative, const QStringList& buttons, AlertStyle style = AlertStyle::informational)
{
    auto alerts = Platform::find<Alerts>();
    if (!alerts)
        return -1;
    Alert alert;
    alert.messageText = message;
    alert.informativeText = informative;
    alert.buttons = buttons;
    alert.style = style;
    return alerts->runModal(alert);
}

} // namespace

ApplicationInstallService::ApplicationInstallService()
{
    assertMainThread("ApplicationInstallService");
}

bool ApplicationInstallService::isInstalledInApplications(const QString& bundlePath) const
{
    auto installation = Platform::find<ApplicationInstallation>();
    if (!installation)
        return true;
    const QString path = standardized(bundlePath);
    for (const QString& folder : installation->applicationsFolders())
        if (path.startsWith(standardized(folder) + QLatin1Char('/')))
            return true;
    return false;
}

bool ApplicationInstallService::offerToMoveIfNeeded()
{
    auto installation = Platform::find<ApplicationInstallation>();
    if (!installation)
        return false;
    const auto bundle = installation->bundlePath();
    if (!bundle)
        return false;
    const QString path = standardized(*bundle);
    UserDefaults& defaults = UserDefaults::standard();
    const QString deferralKey = QString::fromLatin1(promptDeferralKey);
    if (isInstalledInApplications(path)) {
        defaults.remove(deferralKey);
        return false;
    }
    if (defaults.string(deferralKey) == path)
        return false;
    const int answer = runAlert(localized("Move Palvo to Applications?"),
        localized("Palvo works best from the Applications folder. Moving it there avoids running from a disk image or temporary location and makes features like Open at Login reliable."),
        { localized("Move to Applications"), localized("Not Now") });
    if (answer == 0)
        return moveToApplications(path);
    defaults.set(deferralKey, PlistValue(path));
    return false;
}

QString ApplicationInstallService::writableApplicationsFolder() const
{
    auto installation = Platform::find<ApplicationInstallation>();
    const QStringList folders = installation->applicationsFolders();
    if (folders.isEmpty())
        return {};
    if (installation->exists(folders.first()) && installation->isWritable(folders.first()))
        return folders.first();
    if (folders.size() < 2)
        return {};
    const QString home = folders.at(1);
    if (!installation->exists(home)) {
        if (const QString error = installation->createFolder(home); !error.isEmpty()) {
            diagnostic(QStringLiteral("Failed to create ~/Applications: ") + error);
            return {};
        }
    }
    return installation->isWritable(home) ? home : QString();
}

bool ApplicationInstallService::moveToApplications(const QString& source)
{
    auto installation = Platform::find<ApplicationInstallation>();
    const QString folder = writableApplicationsFolder();
    if (folder.isEmpty()) {
        showMoveFailedAlert(QStringLiteral("Palvo could not find a writable Applications folder."));
        return false;
    }
    const QString destination = QDir(folder).filePath(QFileInfo(source).fileName());
    const bool replaces = installation->exists(destination);
    if (replaces) {
        const int answer = runAlert(localized("Replace existing Palvo in Applications?"),
            localized("An existing copy of Palvo is already in Applications. Replacing it moves that copy to the Trash and keeps the copy you just opened."),
            { localized("Replace"), localized("Cancel") });
        if (answer != 0) {
            showMoveFailedAlert(localized("The operation was cancelled."));
            return false;
        }
    }
    // The new copy is made beside the old one first: a copy that fails leaves the
    // installed application as it was.
    const QString staging = destination + QStringLiteral(".palvo-incoming");
    if (installation->exists(staging))
        installation->remove(staging);
    if (const QString error = installation->copy(source, staging); !error.isEmpty()) {
        installation->remove(staging);
        showMoveFailedAlert(error);
        return false;
    }
    if (replaces) {
        if (const QString error = installation->moveToTrash(destination); !error.isEmpty()) {
            installation->remove(staging);
            showMoveFailedAlert(error);
            return false;
        }
    }
    if (const QString error = installation->rename(staging, destination); !error.isEmpty()) {
        installation->remove(staging);
        showMoveFailedAlert(error);
        return false;
    }
    UserDefaults::standard().remove(QString::fromLatin1(promptDeferralKey));
    installation->launch(destination, [](const QString& error) {
        if (!error.isEmpty())
            diagnostic(QStringLiteral("Failed to relaunch moved app: ") + error);
    });
    QCoreApplication::quit();
    return true;
}

void ApplicationInstallService::showMoveFailedAlert(const QString& informativeText)
{
    runAlert(localized("Palvo could not move to Applications"), informativeText, { localized("OK") }, AlertStyle::warning);
}

} // namespace palvo
