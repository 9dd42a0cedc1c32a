/*
 * Builds, sorts and illustrates the application entries listed in settings. One workspace lookup
 * decides the form of an entry: a found URL makes it installed and named after its path, otherwise
 * it is named by its identifier and marked as missing. Sorting relies on those names, while icons
 * are fetched separately by bundle identifier.
 */
#include "settings_window/AppSettingsEntries.h"

#include "dock_model/IconCacheService.h"
#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "platform/DesktopNames.h"
#include "platform/FileDisplayName.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "tiles/TileImages.h"

namespace palvo {

AppSettingsEntry makeAppSettingsEntry(const QString& bundleIdentifier)
{
    AppSettingsEntry entry;
    entry.bundleIdentifier = bundleIdentifier;
    const auto workspace = Platform::find<Workspace>();
    // Having no workspace counts as not finding the application.
    const std::optional<QUrl> url = workspace ? workspace->urlForApplication(bundleIdentifier) : std::nullopt;
    // The identifier as this desktop knows the application (its desktop entry here).
    const QString identifier = desktopNames()->applicationIdentifier(bundleIdentifier, url);
    if (url) {
        // toLocalFile gives an empty string for a URL that is not a file URL, hence the fallback
        // to its path.
        entry.displayName = displayNameAtPath(url->isLocalFile() ? url->toLocalFile() : url->path());
        entry.subtitle = identifier;
        entry.isInstalled = true;
    } else {
        entry.displayName = identifier;
        entry.subtitle = identifier + localized(" \u2022 App not currently found on disk");
    }
    return entry;
}

void sortAppSettingsEntries(std::vector<AppSettingsEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const AppSettingsEntry& a, const AppSettingsEntry& b) {
        const int byName = text::localizedCaseInsensitiveCompare(a.displayName, b.displayName);
        if (byName != 0)
            return byName < 0;
        // Two applications that are both called "Notes" would otherwise keep whatever order they
        // arrived in.
        return text::localizedCaseInsensitiveCompare(a.bundleIdentifier, b.bundleIdentifier) < 0;
    });
}

QImage settingsAppIcon(const QString& bundleIdentifier)
{
    // As the dock draws it (Palvo's own tiles keep their own pictures).
    return TileImageProvider::appImage(bundleIdentifier);
}

} // namespace palvo
