#pragma once

#include "dock_model/Tile.h"
#include "launchpad/LaunchpadLayout.h"

#include <QDateTime>
#include <QHash>
#include <QList>

namespace palvo {

class ApplicationFolders;

// The creation and modification dates of an application; the distant past when unreadable.
struct LaunchpadAppDates {
    QDateTime created = distantPast();
    QDateTime modified = distantPast();

    static QDateTime distantPast();
    bool operator==(const LaunchpadAppDates&) const = default;
};

// One walk over the application folders: every application found (the first of a
// bundle identifier wins, across folders and levels), its dates, the applications
// directly in a folder and one group per sub-folder that yielded applications. A pure
// function of the folders: any thread.
struct LaunchpadScan {
    struct SeedGroup {
        QString name;
        QStringList bundleIDs; // by display name
        bool operator==(const SeedGroup&) const = default;
    };

    QHash<QString, AppTile> appsByBundleID;
    QHash<QString, LaunchpadAppDates> datesByBundleID;
    QList<AppTile> topLevelApps;
    QList<SeedGroup> fsGroups;
    // False when a folder that exists could not be read in full: the scan then does not
    // tell which applications are gone.
    bool isComplete = true;

    // Scans `folders` in their order, leaving out the running application itself.
    static LaunchpadScan scan(const ApplicationFolders& folders, const QString& ownBundleIdentifier);

    // The first arrangement: the top-level applications and one folder per group,
    // interleaved in one stable, localized, case-insensitive order of their names.
    QList<LaunchpadLayoutItem> seedItems() const;
    // Every bundle identifier found, ordered by the localized case-insensitive order.
    QStringList sortedBundleIDs() const;
};

} // namespace palvo
