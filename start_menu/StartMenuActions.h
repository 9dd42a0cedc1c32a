#pragma once

#include "platform/PowerCommands.h"
#include "start_menu/StartMenuCatalog.h"

#include <QString>
#include <QUrl>

namespace palvo {

// What the start menu's items do. Every opening action closes the menu afterwards,
// also when nothing could be opened; the power commands leave it open. Main thread only.
namespace StartMenuActions {

// Opens the file with the desktop's default application.
void openRecentFile(const QUrl& url);
// Opens the folder in the desktop's file manager; a folder that does not exist opens nothing.
void openHomeFolder(const HomeFolderShortcut& shortcut);
// Launches the application, or brings it forward when it runs.
void openApplication(const QString& bundleIdentifier);
// Shows the settings window on whatever pane it shows.
void openSettings();

// The power menu's item titles, in menu order (a divider stands before "Log Out...").
QString powerCommandTitle(PowerCommand command);
// The question asked before the command runs, with its confirming button first.
struct PowerConfirmation {
    QString message;
    QString informative;
    QString confirmButton;
};
PowerConfirmation powerConfirmation(PowerCommand command);
// Asks the user to confirm, then hands the command to the session. Returns whether it
// was sent: false when the user declined or nothing could carry it out.
bool performPowerCommand(PowerCommand command);

} // namespace StartMenuActions

} // namespace palvo
