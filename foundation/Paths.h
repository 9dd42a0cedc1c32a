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

// A demo run keeps every folder above of its own below this one (<XDG data home>/palvo/demo),
// so that nothing it writes reaches the desktop's own settings, and the reverse.
QString demoFoldersRoot();
// From now on the three folders above are <root>/config/palvo/preferences,
// <root>/data/palvo and <root>/cache/palvo, in this process and in every program it
// starts (the choice travels in the environment). An empty root restores the desktop's.
void useFoldersBelow(const QString& root);

// Tests point every folder into one temporary root (<root>/config, <root>/data, <root>/cache).
// An empty root restores the desktop's folders.
void setRootForTesting(const QString& root);

} // namespace palvo::paths
