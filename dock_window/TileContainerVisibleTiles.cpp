// Which tiles the container shows, in what order while a tile is dragged, and the
// components they form.

#include "dock_window/TileContainerLayout.h"

#include <QHash>

#include <algorithm>

namespace palvo {

namespace {

bool isSectionDivider(const QString& id) { return id == kRunningDividerID || id == kTrailingDividerID; }

// The key of a running member of an application folder: the text after the prefix up to
// its last ":" (the folder's identifier). None when there is no further ":".
std::optional<QString> folderRunningKey(const QString& id)
{
    if (!id.startsWith(kFolderRunningPrefix))
        return std::nullopt;
    const QString rest = id.mid(kFolderRunningPrefix.size());
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    return rest.left(colon);
}

// Widget placement tiles of the store: "widget:" + owner bundle identifier + ":" + kind.
bool isWidgetPlacementID(const QString& id) { return id.startsWith(QLatin1String("widget:")); }

} // namespace

// ---- Visible tiles ----

std::vector<DockLayoutTile> visibleTiles(const DockTileSnapshot& snapshot)
{
    return visibleTiles(snapshot, std::nullopt);
}

std::vector<int> arrangedRun(std::span<const QString> ids, const DockTileDragArrangement& drag, const DockSectionDrag& section)
{
    std::vector<int> run;
    run.reserve(ids.size() + 1);
    for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
        if (drag.pickedUpIDs.contains(ids[i]))
            continue;
        if (section.destination && ids[i] == drag.draggedTileID)
            continue;
        run.push_back(i);
    }
    if (section.destination && section.showsDragged) {
        const std::ptrdiff_t at = std::clamp<std::ptrdiff_t>(*section.destination, 0, static_cast<std::ptrdiff_t>(run.size()));
        run.insert(run.begin() + at, -1);
    }
    return run;
}

std::vector<DockLayoutTile> visibleTiles(const DockTileSnapshot& snapshot, const std::optional<DockDropPlaceholder>& placeholder,
    const std::optional<DockTileDragArrangement>& drag)
{
    const std::vector<DockLayoutTile>& tiles = snapshot.tiles;
    std::vector<DockLayoutTile> result;
    if (tiles.empty())
        return result;
    result.reserve(tiles.size() + 2);
    const DockDropPlaceholder* pinnedPlaceholder = placeholder && placeholder->section == DockDropSection::pinned ? &*placeholder : nullptr;
    const DockDropPlaceholder* trailingPlaceholder = placeholder && placeholder->section == DockDropSection::trailing ? &*placeholder : nullptr;

    size_t start = 0;
    if (tiles.front().id == kFinderTileID) {
        result.push_back(tiles.front());
        start = 1;
    }

    // The dragged tile, found in the store's list.
    const DockLayoutTile* dragged = nullptr;
    if (drag)
        for (const DockLayoutTile& tile : tiles)
            if (tile.id == drag->draggedTileID) {
                dragged = &tile;
                break;
            }
    auto leavesRuns = [&](const QString& id) { return drag && (id == drag->draggedTileID || drag->pickedUpIDs.contains(id)); };

    // Running members of application folders, by folder identifier, in store order.
    QHash<QString, std::vector<const DockLayoutTile*>> runningByFolder;
    for (const DockLayoutTile& tile : tiles) {
        if (tile.kind != DockTileKind::app)
            continue;
        if (auto key = folderRunningKey(tile.id))
            runningByFolder[*key].push_back(&tile);
    }

    // A section's tiles in store order, as places in the store's list and as ids.
    auto sectionOf = [&tiles](const QSet<QString>& members, std::vector<size_t>& places, std::vector<QString>& ids) {
        for (size_t i = 0; i < tiles.size(); ++i)
            if (members.contains(tiles[i].id)) {
                places.push_back(i);
                ids.push_back(tiles[i].id);
            }
    };
    // A section's run in the order a drag gives it, as places in the store's list (a
    // dragged tile missing from the store is left out).
    auto runOf = [&](const QSet<QString>& members, const DockSectionDrag* section) {
        std::vector<size_t> places;
        std::vector<QString> ids;
        sectionOf(members, places, ids);
        if (!drag)
            return places;
        std::vector<size_t> arranged;
        arranged.reserve(places.size() + 1);
        for (int entry : arrangedRun(ids, *drag, *section)) {
            if (entry >= 0)
                arranged.push_back(places[static_cast<size_t>(entry)]);
            else if (dragged)
                arranged.push_back(static_cast<size_t>(dragged - tiles.data()));
        }
        return arranged;
    };

    // The pinned run, each application folder followed by its running members. The
    // store puts an application's widget placements right behind it; they stay there
    // instead of falling behind the whole pinned run.
    QSet<QString> placedBesidePinned;
    // A picked-up application's widget placements leave with it.
    if (drag && !drag->pickedUpIDs.isEmpty())
        for (size_t i = 0; i < tiles.size(); ++i)
            if (snapshot.pinnedIDs.contains(tiles[i].id) && drag->pickedUpIDs.contains(tiles[i].id))
                for (size_t j = i + 1; j < tiles.size() && isWidgetPlacementID(tiles[j].id); ++j)
                    placedBesidePinned.insert(tiles[j].id);
    int pinnedCount = 0;
    for (size_t i : runOf(snapshot.pinnedIDs, drag ? &drag->pinned : nullptr)) {
        const DockLayoutTile& tile = tiles[i];
        if (pinnedPlaceholder && pinnedPlaceholder->index <= pinnedCount) {
            result.push_back(pinnedPlaceholder->tile);
            pinnedPlaceholder = nullptr;
        }
        ++pinnedCount;
        result.push_back(tile);
        // A dragged application folder leaves its running members behind.
        if (tile.kind == DockTileKind::appFolder && !(drag && tile.id == drag->draggedTileID)) {
            auto members = runningByFolder.constFind(tile.appFolderIdentifier);
            if (members != runningByFolder.constEnd())
                for (const DockLayoutTile* member : *members)
                    if (!leavesRuns(member->id))
                        result.push_back(*member);
        }
        for (size_t j = i + 1; j < tiles.size() && isWidgetPlacementID(tiles[j].id); ++j) {
            result.push_back(tiles[j]);
            placedBesidePinned.insert(tiles[j].id);
        }
    }

    if (pinnedPlaceholder)
        result.push_back(pinnedPlaceholder->tile);

    bool afterTrailingDivider = false;
    for (size_t i = start; i < tiles.size(); ++i) {
        const DockLayoutTile& tile = tiles[i];
        if (afterTrailingDivider)
            continue;
        if (folderRunningKey(tile.id))
            continue; // shown behind its folder
        if (tile.id == kTrailingDividerID) {
            result.push_back(tile);
            // The trailing run, with the minimized windows before its first Trash.
            std::vector<DockLayoutTile> run;
            for (size_t place : runOf(snapshot.trailingIDs, drag ? &drag->trailing : nullptr))
                run.push_back(tiles[place]);
            std::vector<DockLayoutTile> minimized;
            for (const DockLayoutTile& candidate : tiles)
                if (candidate.kind == DockTileKind::minimizedWindow)
                    minimized.push_back(candidate);
            if (trailingPlaceholder) {
                const std::ptrdiff_t at = std::clamp<std::ptrdiff_t>(trailingPlaceholder->index, 0, static_cast<std::ptrdiff_t>(run.size()));
                run.insert(run.begin() + at, trailingPlaceholder->tile);
            }
            auto trash = std::find_if(run.begin(), run.end(),
                [](const DockLayoutTile& candidate) { return candidate.kind == DockTileKind::trash; });
            run.insert(trash, minimized.begin(), minimized.end());
            result.insert(result.end(), run.begin(), run.end());
            afterTrailingDivider = true;
            continue;
        }
        if (snapshot.pinnedIDs.contains(tile.id) || snapshot.trailingIDs.contains(tile.id) || placedBesidePinned.contains(tile.id))
            continue;
        result.push_back(tile);
    }
    return result;
}

QString DockLayoutComponent::componentID() const
{
    return kind == Kind::section ? QStringLiteral("section:") + sectionID : sectionID;
}

std::vector<DockLayoutComponent> layoutComponents(std::span<const DockLayoutTile> visible)
{
    std::vector<DockLayoutComponent> components;
    QString current = QStringLiteral("primary");
    int first = 0;
    int count = 0;
    auto closeSection = [&] {
        if (count > 0)
            components.push_back({ DockLayoutComponent::Kind::section, current, static_cast<int>(components.size()), first, count });
        count = 0;
    };
    for (int i = 0; i < static_cast<int>(visible.size()); ++i) {
        const QString& id = visible[i].id;
        if (isSectionDivider(id)) {
            closeSection();
            components.push_back({ DockLayoutComponent::Kind::divider, id, static_cast<int>(components.size()), i, 1 });
            current = id == kRunningDividerID ? QStringLiteral("running") : QStringLiteral("trailing");
            first = i + 1;
            continue;
        }
        if (count == 0)
            first = i;
        ++count;
    }
    closeSection();
    return components;
}

} // namespace palvo
