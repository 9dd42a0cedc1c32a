// The pieces the rebuild assembles the dock's sections from: the running order, the
// tiles that follow applications and application folders, and the place of the
// minimized windows.
#include "dock_model/TileStore.h"

#include "dock_model/TileIdentifiers.h"
#include "dock_model/WidgetKindInfo.h"
#include "settings_store/PalvoPreferences.h"
#include "widget_data/MediaPlaybackService.h"
#include "workspace/WorkspaceService.h"

namespace palvo {

namespace {
// The owner that stands for the dock's own now-playing widget: isAppWidgetDisplayShown judges a
// display with this identifier by the current playback state, not by one player's entry.
const QLatin1StringView kOwnNowPlayingOwner("verinalt.Palvo.now-playing");

QSet<QString> setOf(const QStringList& strings) { return QSet<QString>(strings.begin(), strings.end()); }
} // namespace

// Reads once what the append functions below need for each tile, so a whole pass works from the
// same answers. The hidden set is a copy and does not follow later changes, while the running
// table is held by address and has to outlive the context.
TileStore::RebuildContext TileStore::makeRebuildContext() const
{
    RebuildContext context;
    // Static, so the identifier is looked up on the first call only and copied into each later
    // context.
    static const QString own = PalvoPreferences::ownBundleIdentifier();
    context.preferences = preferences_;
    context.ownBundleIdentifier = own;
    context.hidden = setOf(preferences_->hiddenAppBundleIdentifiers());
    context.runningByBundleID = &workspace_->runningByBundleID();
    return context;
}

// Looked up on first use and then remembered, so a pass that never asks for placements does not
// read them. Only the address is kept: the context must not be used once that vector is gone.
const std::vector<WidgetPlacement>& TileStore::RebuildContext::placements() const
{
    if (!placements_)
        placements_ = &preferences->widgetPlacements();
    return *placements_;
}

bool TileStore::RebuildContext::showsGroupedOpenedApps() const
{
    // The test asks whether an answer is stored, not what it is, so a remembered false is not read
    // again.
    if (!showsGroupedOpenedApps_)
        showsGroupedOpenedApps_ = preferences->showsGroupedOpenedAppsInDock();
    return *showsGroupedOpenedApps_;
}

// ---- The running order ----

QList<RunningApp> TileStore::orderedDisplayedRunning(const QList<RunningApp>& running, const QSet<QString>& pinned) const
{
    // The order shown last is the starting point, which is what keeps running tiles in place from
    // one pass to the next.
    return orderRunning(displayedRunning_, running, pinned, setOf(preferences_->hiddenAppBundleIdentifiers()));
}

// Builds the order in three steps: applications from the previous order that still run, then
// newcomers in the order of `running`, then perhaps the last previous entry although it quit. With
// previous A, B, C and running C, A, D, none pinned or hidden, the result is A, C, D: B is
// dropped, and D joins at the end.
QList<RunningApp> TileStore::orderRunning(const QList<RunningApp>& previous, const QList<RunningApp>& running, const QSet<QString>& pinned,
    const QSet<QString>& hidden)
{
    // The running records by bundle identifier (the first of a repeat wins), with whether
    // the previous order lists the application and whether the result has it already:
    // one entry per application, so one tile id per running tile.
    struct Current {
        // Points into `running`, which the caller keeps alive for the whole call.
        const RunningApp* record = nullptr;
        bool wasShown = false;
        bool listed = false;
    };
    QHash<QString, Current> current;
    current.reserve(running.size());
    for (const RunningApp& app : running)
        if (!current.contains(app.bundleIdentifier))
            current.insert(app.bundleIdentifier, Current { &app });

    QList<RunningApp> result;
    // The extra slot is for the vanished last entry that may be put back at the end.
    result.reserve(running.size() + 1);
    const RunningApp* vanishedLast = nullptr;
    for (qsizetype i = 0; i < previous.size(); ++i) {
        const RunningApp& entry = previous[i];
        const auto now = current.find(entry.bundleIdentifier);
        // Marked before the filter below. A pinned application from the previous order would
        // otherwise look like a newcomer to the second loop and be appended there.
        if (now != current.end())
            now->wasShown = true;
        if (pinned.contains(entry.bundleIdentifier) || hidden.contains(entry.bundleIdentifier))
            continue;
        if (now != current.end()) {
            if (!now->listed) {
                // The fresh record is taken, not the previous one, so changed details of the
                // application reach the result.
                result.append(*now->record);
                now->listed = true;
            }
        } else if (i == previous.size() - 1) {
            // Only the very last previous entry gets this chance; one that vanished from further
            // up leaves the order at once.
            vanishedLast = &entry;
        }
    }
    for (const RunningApp& app : running) {
        // Finds an existing entry, since the first loop inserted every running identifier. Setting
        // `listed` below also stops a repeated record from being appended twice.
        Current& entry = current[app.bundleIdentifier];
        if (entry.wasShown || entry.listed || hidden.contains(app.bundleIdentifier))
            continue;
        result.append(app);
        entry.listed = true;
    }
    if (vanishedLast && !hidden.contains(vanishedLast->bundleIdentifier)) {
        // The distant past stands in for a missing launch date.
        const auto launched = [](const RunningApp& app) { return app.launchDate.value_or(QDateTime::fromSecsSinceEpoch(-62135596800LL, Qt::UTC)); };
        const QDateTime vanishedLaunch = launched(*vanishedLast);
        // Strictly later launches count. If the vanished application started at 10:00 and the
        // others at 9:00 and 9:30, it stays at the end; one started at 10:05 makes it go. With an
        // empty result it stays.
        const bool laterShown = std::any_of(result.begin(), result.end(), [&](const RunningApp& app) { return launched(app) > vanishedLaunch; });
        if (!laterShown)
            result.append(*vanishedLast);
    }
    return result;
}

// ---- Tiles added inside a section ----

QList<Tile> TileStore::expandSectionTiles(const QList<Tile>& tiles) const
{
    QList<Tile> out;
    appendSectionTiles(out, tiles, makeRebuildContext());
    return out;
}

// Puts each tile's followers directly behind it: placed widgets after an application, member tiles
// after a folder. `out` must be another list than `section`, because it grows during the loop.
void TileStore::appendSectionTiles(QList<Tile>& out, const QList<Tile>& section, const RebuildContext& context) const
{
    for (const Tile& tile : section) {
        out.append(tile);
        if (const AppTile* app = tile.content.app())
            appendWidgetPlacementTiles(out, app->bundleIdentifier, context);
        else if (const AppFolderTile* folder = tile.content.appFolder())
            appendTilesAfterAppFolder(out, *folder, context);
    }
}

QList<Tile> TileStore::widgetPlacementTiles(const QString& bundleIdentifier) const
{
    QList<Tile> out;
    appendWidgetPlacementTiles(out, bundleIdentifier, makeRebuildContext());
    return out;
}

void TileStore::appendWidgetPlacementTiles(QList<Tile>& out, const QString& bundleIdentifier, const RebuildContext& context) const
{
    if (context.isAppHidden(bundleIdentifier))
        return;
    for (const WidgetPlacement& placement : context.placements()) {
        // A now-playing placement gives no tile here, whoever owns it.
        if (placement.ownerBundleIdentifier != bundleIdentifier || placement.kind.kindCase() == WidgetKind::Case::nowPlaying)
            continue;
        // Owner and kind together name the widget, and the tile id adds a prefix to the same text.
        // Two placements of one kind under one owner would therefore share an id.
        const QString identifier = joinedID({ placement.ownerBundleIdentifier, u":", widgetKindRawValue(placement.kind) });
        out.append(Tile { joinedID({ u"widget:", identifier }),
            WidgetTile { identifier, widgetKindTitle(placement.kind), placement.kind, placement.ownerBundleIdentifier, placement.span } });
    }
}

QList<Tile> TileStore::tilesAfterAppFolder(const AppFolderTile& folder) const
{
    QList<Tile> out;
    appendTilesAfterAppFolder(out, folder, makeRebuildContext());
    return out;
}

void TileStore::appendTilesAfterAppFolder(QList<Tile>& out, const AppFolderTile& folder, const RebuildContext& context) const
{
    // The folder's identifier is part of the id, so an application that sits in two folders gets
    // two different tile ids.
    const auto tileID = [&folder](const AppTile& app) { return joinedID({ u"folder-running:", folder.identifier, u":", app.bundleIdentifier }); };
    // An inline folder is settled entirely in this branch: collapsed, it adds nothing, even when
    // its members run and grouped opened applications are switched on.
    if (folder.contentViewMode == FolderTileContentViewMode::inline_) {
        // Expanded inline: every member, running or not, without placed widgets.
        if (!expandedInlineAppFolderIDs_.contains(folder.identifier))
            return;
        for (const AppTile& app : folder.apps)
            out.append(Tile { tileID(app), app });
        return;
    }
    if (!context.showsGroupedOpenedApps())
        return;
    for (const AppTile& app : folder.apps) {
        if (!context.runningByBundleID->contains(app.bundleIdentifier) || context.hidden.contains(app.bundleIdentifier))
            continue;
        out.append(Tile { tileID(app), app });
        // Widgets placed for a running member follow that member's tile, not the folder's.
        appendWidgetPlacementTiles(out, app.bundleIdentifier, context);
    }
}

// ---- The trailing section ----

QList<Tile> TileStore::trailingTilesWithMinimizedWindows(const QList<Tile>& minimizedWindowTiles) const
{
    if (minimizedWindowTiles.isEmpty())
        return trailingTiles_;
    QList<Tile> result;
    result.reserve(trailingTiles_.size() + minimizedWindowTiles.size());
    bool inserted = false;
    for (const Tile& tile : trailingTiles_) {
        // Minimized windows go in front of the first trash tile, and the flag keeps a second one
        // from adding them again. Folder, Trash with windows W1, W2 becomes Folder, W1, W2, Trash;
        // without a trash tile they end the section.
        if (!inserted && tile.content.is(TileContent::Case::trash)) {
            result.append(minimizedWindowTiles);
            inserted = true;
        }
        result.append(tile);
    }
    if (!inserted)
        result.append(minimizedWindowTiles);
    return result;
}

// ---- Widgets on application tiles ----

bool TileStore::isAppWidgetDisplayShown(const AppWidgetDisplay& display) const
{
    if (display.kind.kindCase() != WidgetKind::Case::nowPlaying)
        return true;
    if (display.bundleIdentifier == kOwnNowPlayingOwner) {
        const auto current = mediaPlayback_->currentState();
        return current && current->hasNowPlayingContent();
    }
    const MediaPlaybackService::States& states = mediaPlayback_->statesByBundleIdentifier().get();
    const auto it = states.constFind(display.bundleIdentifier);
    // A player without an entry counts as having nothing to show.
    return it != states.constEnd() && it->hasNowPlayingContent();
}

// Collects applications standing alone and members of folders alike. Empty identifiers are left
// out, as they would make unrelated unidentified tiles look like one application.
QSet<QString> TileStore::bundleIdentifiersOfTiles(const QList<Tile>& tiles)
{
    QSet<QString> identifiers;
    identifiers.reserve(tiles.size());
    for (const Tile& tile : tiles) {
        if (const AppTile* app = tile.content.app()) {
            if (!app->bundleIdentifier.isEmpty())
                identifiers.insert(app->bundleIdentifier);
        } else if (const AppFolderTile* folder = tile.content.appFolder()) {
            for (const AppTile& member : folder->apps)
                if (!member.bundleIdentifier.isEmpty())
                    identifiers.insert(member.bundleIdentifier);
        }
    }
    return identifiers;
}

} // namespace palvo
