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
QList<Step> appsSteps();      // the user's applications: launched from the overlays, dropped in, removed, imported at a first start
QList<Step> outsideRequestsSteps(); // later starts handing files over: one alert at a time, counted
QList<Step> quittingSteps();  // the session asks Palvo to quit

// Sets the Documents folder tile's display and view modes through its menu.
void setFolderModes(Journey& journey, const QString& display, const QString& view);

// All of them, in the order a user meets them.
QList<Step> journeySteps();

} // namespace palvo::journey
