#pragma once

#include "tests/journeys/Journey.h"

#include <QList>

namespace palvo::journey {

// The journey's steps, one list per part of the desktop a user meets; a file each.
QList<Step> dockSteps();      // starting, the dock's menus, settings, overlays, launching, dragging
QList<Step> fileSteps();      // the Documents folder, files dragged in and trashed, the Trash, the home folders
QList<Step> pictureSteps();    // the pictures of files, folders and applications
QList<Step> desktopWordsSteps(); // the desktop's own names: file manager, missing facilities, shortcuts
QList<Step> windowSteps();    // maximized and full-screen windows, the dock's band, where menus stand
QList<Step> backdropSteps();  // what stands behind the launchpad and the start menu's glass: the desktop picture or a blurred screen
QList<Step> surfaceSteps();   // clicks through the overlays' clear parts, confirmations above them, a folder's placeholder
QList<Step> appsSteps();      // the user's applications: launched from the overlays, dropped in, removed, imported at a first start
QList<Step> folderFallbackSteps(); // folders opened in the file manager when its D-Bus service is silent
QList<Step> menuClickSteps(); // a user's catalog action clicking another application's menu item
QList<Step> edgeSteps();     // every edge alike: hiding, covering windows, reserved space, where surfaces open
QList<Step> outsideRequestsSteps(); // later starts handing files over: one alert at a time, counted
QList<Step> quittingSteps();  // the session asks Palvo to quit
QList<Step> counterpartSteps(); // this desktop's counterparts: all of an application's windows, the hint on its desktop

// Palvo again with its preferences changed as a user who chose them in the settings
// would have left them: each key with its property-list value ("<string>...</string>"),
// or removed where the value is empty.
void restartWith(Journey& journey, const QList<std::pair<QString, QString>>& values);
QString plistString(const QString& value);

// Closes the first-run hint by its close mark, and waits for it to go.
void closeFirstRunHint(Journey& journey);

// Sets the Documents folder tile's display and view modes through its menu.
void setFolderModes(Journey& journey, const QString& display, const QString& view);

// All of them, in the order a user meets them.
QList<Step> journeySteps();

// The journey on a desktop of two monitors (a session of its own), from the start to the end.
QList<Step> monitorSteps();

} // namespace palvo::journey
