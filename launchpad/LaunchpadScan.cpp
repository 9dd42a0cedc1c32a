/*
 * Turns the listings of the application folders into maps keyed by bundle identifier, a list of
 * top-level tiles and a list of groups. One `Walk` carries the identifiers already seen through
 * all the folders, so the order of the folder paths decides which copy of an application is kept.
 * `seedItems` and `sortedBundleIDs` then derive ordered lists from a finished scan without
 * changing it.
 */
#include "launchpad/LaunchpadScan.h"

#include "foundation/Text.h"
#include "platform/ApplicationFolders.h"

#include <QSet>

#include <vector>

namespace palvo {

QDateTime LaunchpadAppDates::distantPast()
{
    // Initialized once, on the first call, even when several threads scan. The value is valid and
    // very early, so it sorts behind real dates when the newest come first.
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

namespace {

// An invalid date is not copied: the distant past set by the member initializer stays, so later
// comparisons get a valid date.
LaunchpadAppDates datesOf(const FoundApplication& app)
{
    LaunchpadAppDates dates;
    if (app.created.isValid())
        dates.created = app.created;
    if (app.modified.isValid())
        dates.modified = app.modified;
    return dates;
}

bool isHiddenName(const QString& fileName) { return fileName.startsWith(QLatin1Char('.')); }

// One instance has to serve the whole scan, since `seen` is what reveals duplicates across
// folders. `own` is a reference, so the string must outlive the walk.
struct Walk {
    const QString& own;
    QSet<QString> seen;

    // Claims the application's identity when it is the first of it. True when it is
    // to be listed.
    bool claim(const FoundApplication& app)
    {
        if (app.bundleIdentifier.isEmpty() || app.bundleIdentifier == own || seen.contains(app.bundleIdentifier))
            return false;
        // Recorded before the hidden test: a hidden application still takes its identifier, and a
        // later visible copy is dropped as well.
        seen.insert(app.bundleIdentifier);
        return !app.hidden;
    }
};

AppTile tileOf(const FoundApplication& app) { return AppTile { app.bundleIdentifier, app.displayName, std::nullopt }; }

} // namespace

LaunchpadScan LaunchpadScan::scan(const ApplicationFolders& folders, const QString& ownBundleIdentifier)
{
    LaunchpadScan scan;
    Walk walk { ownBundleIdentifier, {} };
    for (const QString& folder : folders.folderPaths()) {
        const ApplicationFolderListing listing = folders.list(folder);
        // Entries that were read are still listed; the flag only marks the result as partial.
        if (listing.status == ApplicationFolderListing::Status::unreadable)
            scan.isComplete = false;
        for (const ApplicationFolderEntry& entry : listing.entries) {
            // Tested before `claim`, so a dot-named copy leaves its identifier free for a later
            // one.
            if (isHiddenName(entry.fileName))
                continue;
            if (entry.kind == ApplicationFolderEntry::Kind::application) {
                if (!walk.claim(entry.application))
                    continue;
                const AppTile tile = tileOf(entry.application);
                scan.appsByBundleID.insert(tile.bundleIdentifier, tile);
                scan.datesByBundleID.insert(tile.bundleIdentifier, datesOf(entry.application));
                scan.topLevelApps.append(tile);
                continue;
            }
            std::vector<AppTile> tiles;
            for (const FoundApplication& app : entry.applications) {
                if (isHiddenName(app.fileName) || !walk.claim(app))
                    continue;
                scan.datesByBundleID.insert(app.bundleIdentifier, datesOf(app));
                tiles.push_back(tileOf(app));
            }
            // A sub-folder whose applications were all hidden, already claimed or the running one
            // makes no group.
            if (tiles.empty())
                continue;
            text::stableSortLocalized(tiles, [](const AppTile& tile) { return tile.displayName; });
            SeedGroup group { entry.displayName, {} };
            for (const AppTile& tile : tiles) {
                scan.appsByBundleID.insert(tile.bundleIdentifier, tile);
                group.bundleIDs.append(tile.bundleIdentifier);
            }
            scan.fsGroups.append(group);
        }
    }
    return scan;
}

QList<LaunchpadLayoutItem> LaunchpadScan::seedItems() const
{
    struct Sortable {
        QString name;
        LaunchpadLayoutItem item;
    };
    std::vector<Sortable> sortables;
    for (const AppTile& tile : topLevelApps)
        sortables.push_back({ tile.displayName, LaunchpadLayoutItem::app(tile.bundleIdentifier) });
    // Each group gets a new UUID on every call, so seeding twice from one scan gives folders with
    // different identifiers.
    for (const SeedGroup& group : fsGroups)
        sortables.push_back({ group.name, LaunchpadLayoutItem::folder(LaunchpadFolder { text::newUuidString(), group.name, group.bundleIDs }) });
    text::stableSortLocalized(sortables, [](const Sortable& sortable) { return sortable.name; });
    QList<LaunchpadLayoutItem> items;
    items.reserve(static_cast<qsizetype>(sortables.size()));
    for (Sortable& sortable : sortables)
        items.append(std::move(sortable.item));
    return items;
}

QStringList LaunchpadScan::sortedBundleIDs() const
{
    QStringList ids = appsByBundleID.keys();
    // The map's order is arbitrary; a plain sort first makes equal-comparing ids stable.
    ids.sort();
    text::stableSortLocalized(ids);
    return ids;
}

} // namespace palvo
