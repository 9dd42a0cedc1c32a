/*
 * Carries out what the start menu's items stand for by handing each request to a platform or
 * application service. The opening actions end by closing the menu through StartMenuService,
 * outside any check on whether something could be opened. Power commands take another path:
 * performPowerCommand builds its question with powerConfirmation, shows it as a modal alert, and
 * forwards the command only on the confirming answer.
 */
#include "start_menu/StartMenuActions.h"

#include "actions/AppleScriptService.h"
#include "platform/Alerts.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "settings_store/SettingsNavigator.h"
#include "start_menu/StartMenuService.h"
#include "workspace/WorkspaceService.h"

#include <QFileInfo>

namespace palvo::StartMenuActions {

void openRecentFile(const QUrl& url)
{
    if (auto workspace = Platform::find<Workspace>())
        workspace->openURL(url);
    StartMenuService::shared().close();
}

void openHomeFolder(const HomeFolderShortcut& shortcut)
{
    // A folder this desktop does not have opens nothing and says nothing.
    if (QFileInfo(shortcut.url.toLocalFile()).isDir())
        AppleScriptService::runFinderCommand(FinderCommand::openFolder(shortcut.url));
    StartMenuService::shared().close();
}

void openApplication(const QString& bundleIdentifier)
{
    // As a click on its tile launches or activates it.
    if (Platform::find<Workspace>())
        WorkspaceService::shared().activateApplication(bundleIdentifier);
    StartMenuService::shared().close();
}

void openSettings()
{
    SettingsNavigator::shared().showSettingsWindow();
    StartMenuService::shared().close();
}

QString powerCommandTitle(PowerCommand command)
{
    switch (command) {
    case PowerCommand::sleep: return QStringLiteral("Sleep");
    case PowerCommand::restart: return QStringLiteral("Restart...");
    case PowerCommand::shutDown: return QStringLiteral("Shut Down...");
    case PowerCommand::logOut: return QStringLiteral("Log Out...");
    }
    // Reached only by a value outside the listed cases. A new command needs a case here and in
    // powerConfirmation, or its title and question come out empty.
    return {};
}

PowerConfirmation powerConfirmation(PowerCommand command)
{
    const QString unsaved = QStringLiteral("Applications with unsaved changes may lose them.");
    switch (command) {
    case PowerCommand::sleep:
        // Sleeping ends no application, so the warning about unsaved changes is left empty.
        return { QStringLiteral("Are you sure you want to put the computer to sleep now?"), QString(), QStringLiteral("Sleep") };
    case PowerCommand::restart:
        return { QStringLiteral("Are you sure you want to restart the computer now?"), unsaved, QStringLiteral("Restart") };
    case PowerCommand::shutDown:
        return { QStringLiteral("Are you sure you want to shut down the computer now?"), unsaved, QStringLiteral("Shut Down") };
    case PowerCommand::logOut:
        return { QStringLiteral("Are you sure you want to log out now?"), unsaved, QStringLiteral("Log Out") };
    }
    return {};
}

bool performPowerCommand(PowerCommand command)
{
    auto alerts = Platform::find<Alerts>();
    auto power = Platform::find<PowerCommands>();
    // Without a way to ask, nothing runs: these commands never act unconfirmed.
    if (!alerts || !power)
        return false;
    const PowerConfirmation question = powerConfirmation(command);
    // The button order matters: answer 0 stands for the confirming button, listed first, and every
    // other answer counts as declining. Swapping the two would run the command on Cancel.
    const int answer = alerts->runModal(Alert { question.message, question.informative, { question.confirmButton, QStringLiteral("Cancel") }, AlertStyle::warning });
    if (answer != 0)
        return false;
    return power->perform(command);
}

} // namespace palvo::StartMenuActions
