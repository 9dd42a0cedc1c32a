/*
 * Offers to move the program into an applications folder and, if the user agrees, installs a copy
 * there, launches it and quits. offerToMoveIfNeeded is the way in: it rules out the cases that
 * need no question, asks, and hands over to moveToApplications. A refusal is remembered for the
 * current path only, so the question returns when the program runs from another place. A failed or
 * cancelled move stores no refusal.
 */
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

namespace palvo {

namespace {

// Works on the text alone: "/Applications/../Applications/" becomes "/Applications". Symbolic
// links are not resolved.
QString standardized(const QString& path)
{
    return QDir::cleanPath(path);
}

// Returns the index of the chosen button, or -1 when the platform has no alerts. Callers act only
// on 0, so a missing alert does not count as consent.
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
    // Where the platform has no notion of installing, the program counts as installed.
    if (!installation)
        return true;
    const QString path = standardized(bundlePath);
    // The added slash makes the match end at a folder boundary; without it
    // "/ApplicationsOld/Palvo" would count as inside "/Applications".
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
        // Once installed, an old refusal no longer applies; a copy later run from that same path
        // is asked about again.
        defaults.remove(deferralKey);
        return false;
    }
    if (defaults.string(deferralKey) == path)
        return false;
    const InstallOfferTexts texts = installation->texts();
    const int answer = runAlert(texts.offerMessage, texts.offerInformative, { texts.installButton, texts.notNowButton });
    if (answer == 0)
        return moveToApplications(path);
    // Any answer but the first button is stored as a refusal, together with the path it was given
    // for.
    defaults.set(deferralKey, PlistValue(path));
    return false;
}

// Takes the first folder that exists and can be written to. Returns an empty string when there is
// none, when the list is empty or when creating the last folder fails. Needs an
// ApplicationInstallation, which offerToMoveIfNeeded has checked for.
QString ApplicationInstallService::writableApplicationsFolder() const
{
    auto installation = Platform::find<ApplicationInstallation>();
    const QStringList folders = installation->installFolders();
    const InstallOfferTexts texts = installation->texts();
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString& folder = folders.at(i);
        // Only the last folder is treated as the user's own and created if absent; with two
        // folders that is index 1. Earlier ones are skipped when they do not exist.
        const bool usersOwn = i == folders.size() - 1;
        if (usersOwn && !installation->exists(folder)) {
            // createFolder reports success as an empty string.
            if (const QString error = installation->createFolder(folder); !error.isEmpty()) {
                diagnostic(texts.createFolderFailure + error);
                return {};
            }
        }
        if (installation->exists(folder) && installation->isWritable(folder))
            return folder;
    }
    return {};
}

// Each step can end the move: finding a folder, agreeing to replace an existing copy, copying.
// True means that the copy is in place and its launch has been requested.
bool ApplicationInstallService::moveToApplications(const QString& source)
{
    auto installation = Platform::find<ApplicationInstallation>();
    const InstallOfferTexts texts = installation->texts();
    const QString folder = writableApplicationsFolder();
    if (folder.isEmpty()) {
        showMoveFailedAlert(texts, texts.noWritableFolder);
        return false;
    }
    const QString destination = installation->destinationFor(source, folder);
    // Asked before anything is copied, so that cancelling leaves the existing copy as it was.
    if (installation->copyExists(destination)) {
        const int answer = runAlert(texts.replaceMessage, texts.replaceInformative, { texts.replaceButton, texts.cancelButton });
        if (answer != 0) {
            showMoveFailedAlert(texts, localized("The operation was cancelled."));
            return false;
        }
    }
    if (const QString error = installation->installCopy(source, destination); !error.isEmpty()) {
        showMoveFailedAlert(texts, error);
        return false;
    }
    // Removed only after the copy succeeded.
    UserDefaults::standard().remove(QString::fromLatin1(promptDeferralKey));
    installation->launch(destination, [](const QString& error) {
        if (!error.isEmpty())
            diagnostic(QStringLiteral("Failed to relaunch moved app: ") + error);
    });
    QCoreApplication::quit();
    return true;
}

void ApplicationInstallService::showMoveFailedAlert(const InstallOfferTexts& texts, const QString& informativeText)
{
    runAlert(texts.failureMessage, informativeText, { localized("OK") }, AlertStyle::warning);
}

} // namespace palvo
