#pragma once

#include <QString>

namespace palvo::paths {

// Where Palvo keeps its files on this desktop:
//   preferences:          <XDG config home>/palvo/preferences
//   Application Support:  <XDG data home>/palvo
//   caches and logs:      <XDG cache home>/palvo
QString preferencesDirectory();
QString applicationSupportDirectory();
QString cachesDirectory();
// The desktop's Trash: the "files" folder of the freedesktop Trash in the data home
// (<XDG data home>/Trash/files), where trashed items live.
QString trashFilesDirectory();

// Tests point every folder into one temporary root (<root>/config, <root>/data, <root>/cache).
// An empty root restores the desktop's folders.
void setRootForTesting(const QString& root);

} // namespace palvo::paths
