#pragma once

#include "tools/snapshot/SnapshotShots.h"

class QTemporaryDir;

namespace palvo {
class SettingsWindowHost;
class SimDesktop;
} // namespace palvo

// What the tool draws, one step a picture or a few, in the order it draws them (each
// step starts from the state the one before left): each step's file says what it shows.
namespace palvo::snapshot {

// The dock itself (SnapshotDock.cpp).
void shootEditHint(Shots& shots);
void shootDockEdges(Shots& shots);
void shootStartMenu(Shots& shots);
// Returns the index of the tile under the pointer, or -1 without one.
int shootMagnified(Shots& shots);
void shootTooltip(Shots& shots);
void shootWindowPreviews(Shots& shots);
void shootTileDrag(Shots& shots);
void shootThemes(Shots& shots);
void shootAutohide(Shots& shots);

// Menus and folder tiles (SnapshotMenus.cpp).
void shootTileMenu(Shots& shots, int target);
void shootAppMenu(Shots& shots);
void shootFolderTiles(Shots& shots);
void shootDockMenu(Shots& shots);

// Overlays (SnapshotOverlays.cpp). The launchpad's wallpaper lives in `pictures`; false
// when the launchpad's window did not load.
void shootProfileStrip(Shots& shots);
void shootAppFolder(Shots& shots);
bool shootLaunchpad(Shots& shots, const QTemporaryDir& pictures);
void shootEditor(Shots& shots);

// Windows of their own (SnapshotSettings.cpp).
void shootSettingsWindow(Shots& shots, SettingsWindowHost& settings);
void shootOnboarding(Shots& shots, SimDesktop& desktop);

// Widgets (SnapshotWidgets.cpp); false when a picture was not written.
bool shootWidgets(Shots& shots);

} // namespace palvo::snapshot
