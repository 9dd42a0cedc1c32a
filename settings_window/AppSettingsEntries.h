#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace palvo {

// One application as the settings panes list it: named by the file manager's name of
// the application when the workspace finds it, else by its bundle identifier, with a
// second line of the identifier (and " • App not currently found on disk" when it is
// missing).
struct AppSettingsEntry {
    QString bundleIdentifier;
    QString displayName;
    QString subtitle;
    bool isInstalled = false;

    bool operator==(const AppSettingsEntry&) const = default;
};

// Looks the application up in the workspace again at every call.
AppSettingsEntry makeAppSettingsEntry(const QString& bundleIdentifier);

// Stable: by display name under the user's case-insensitive collation, ties by bundle
// identifier under the same collation.
void sortAppSettingsEntries(std::vector<AppSettingsEntry>& entries);

// The application's icon from the shared icon cache ("bundle:" + identifier); on a miss
// the workspace's icon (or the generic application symbol) is fetched and cached. Palvo's
// own tiles show their own pictures where no application lends them one, as in the dock.
QImage settingsAppIcon(const QString& bundleIdentifier);

} // namespace palvo
