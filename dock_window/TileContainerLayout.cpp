#include "dock_window/TileContainerLayout.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace palvo {

namespace {

bool showsWidgetSpan(const DockLayoutTile& tile)
{
    switch (tile.kind) {
    case DockTileKind::widget:
    case DockTileKind::smartStack:
        return true;
    case DockTileKind::app:
        return tile.span.has_value(); // an application that shows a widget in place of its icon
    default:
        return false;
    }
}

int spanCount(const DockLayoutTile& tile) { return tile.span ? rawValue(*tile.span) : 1; }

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

} // namespace

// ---- Tile sizes ----

double tileMainAxisLength(const DockLayoutTile& tile, double t, double spacing, bool compact, bool vertical)
{
    if (tile.kind == DockTileKind::divider)
        return t / 2;
    if (showsWidgetSpan(tile) && !vertical && !compact) {
        const int k = spanCount(tile);
        return k * t + (k - 1) * spacing;
    }
    return t;
}

Size tileFrameSize(const DockLayoutTile& tile, double rendered, double baseSize, double thickness, double spacing,
    bool compact, bool vertical)
{
    double t = baseSize;
    double cross = thickness;
    if (rendered > baseSize) {
        t = rendered;
        cross = thickness - baseSize + rendered;
    }
    const double along = tileMainAxisLength(tile, t, spacing, compact, vertical);
    return vertical ? Size { cross, along } : Size { along, cross };
}

Size tileRunSize(std::span<const DockLayoutTile> tiles, ResolvedDockWindowPosition edge, bool compact, double t,
    double thickness, double spacing, double endInset)
{
    const bool vertical = isVerticalEdge(edge);
    const double gaps = spacing * std::max<double>(static_cast<double>(tiles.size()) - 1, 0);
    double along = 0;
    double across = 0;
    for (const DockLayoutTile& tile : tiles) {
        const Size size = tileFrameSize(tile, t, t, thickness, spacing, compact, vertical);
        along += vertical ? size.height : size.width;
        across = std::max(across, vertical ? size.width : size.height);
    }
    if (tiles.empty())
        across = vertical ? t : thickness;
    along += 2 * endInset + gaps;
    return vertical ? Size { across, along } : Size { along, across };
}

// ---- Visible tiles ----

namespace {
// Widget placement tiles of the store: "widget:" + owner bundle identifier + ":" + kind.
bool isWidgetPlacementID(const QString& id) { return id.startsWith(QLatin1String("widget:")); }
} // namespace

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

// ---- Structure ----

bool isMagnifiable(const DockLayoutTile& tile, bool compact, bool vertical)
{
    if (tile.kind == DockTileKind::divider)
        return false;
    if (showsWidgetSpan(tile))
        return spanCount(tile) == 1 || compact || vertical;
    return true;
}

TileContainerStructure makeTileContainerStructure(std::vector<DockLayoutTile> visible, const TileContainerMetrics& metrics)
{
    TileContainerStructure s;
    s.metrics = metrics;
    s.tiles = std::move(visible);
    s.components = layoutComponents(s.tiles);

    const double T = metrics.scaledTileSize();
    const double S = metrics.scaledSpacing();
    const bool vertical = metrics.vertical();
    const bool compact = metrics.compactsWidgets;
    const size_t n = s.tiles.size();
    s.baseLengths.resize(n);
    s.centres.resize(n);
    s.magnifiable.resize(n);
    double position = metrics.endInset();
    for (size_t i = 0; i < n; ++i) {
        const double length = tileMainAxisLength(s.tiles[i], T, S, compact, vertical);
        s.baseLengths[i] = length;
        s.centres[i] = position + length / 2;
        position += length + S;
        s.magnifiable[i] = isMagnifiable(s.tiles[i], compact, vertical);
    }

    s.componentLengths.reserve(s.components.size());
    double total = 0;
    for (const DockLayoutComponent& component : s.components) {
        double length = 0;
        for (int i = component.first; i < component.first + component.count; ++i)
            length += s.baseLengths[i];
        length += S * std::max(component.count - 1, 0);
        s.componentLengths.push_back(length);
        total += length;
    }
    total += S * std::max<double>(static_cast<double>(s.components.size()) - 1, 0);
    total += 16 * metrics.contentScale;
    s.totalContentLength = total;
    return s;
}

double scrollingSectionLength(const TileContainerStructure& structure, int component, double available)
{
    double others = 0;
    for (int i = 0; i < static_cast<int>(structure.components.size()); ++i)
        if (i != component)
            others += structure.componentLengths[i];
    const double S = structure.metrics.scaledSpacing();
    const double gaps = S * std::max<double>(static_cast<double>(structure.components.size()) - 1, 0);
    const double room = std::max(available - 16 * structure.metrics.contentScale, 0.0);
    return std::max(0.0, room - others - gaps);
}

std::optional<ScrollingSection> scrollingSection(const TileContainerStructure& structure, double available)
{
    if (structure.totalContentLength <= available)
        return std::nullopt;
    int chosen = -1;
    int firstSection = -1;
    int lastSection = -1;
    for (int i = 0; i < static_cast<int>(structure.components.size()); ++i) {
        if (structure.components[i].kind != DockLayoutComponent::Kind::section)
            continue;
        if (firstSection < 0)
            firstSection = i;
        lastSection = i;
        if (chosen < 0 || structure.componentLengths[i] > structure.componentLengths[chosen])
            chosen = i;
    }
    if (chosen < 0)
        return std::nullopt;
    const double length = scrollingSectionLength(structure, chosen, available);
    if (!(length > 0))
        return std::nullopt;

    const TileContainerMetrics& m = structure.metrics;
    ScrollingSection section;
    section.component = chosen;
    section.sectionID = structure.components[chosen].sectionID;
    section.length = length;
    section.leadingInset = chosen == firstSection ? m.endInset() : 0;
    if (chosen == lastSection)
        section.trailingInset = m.endInset();
    else if (section.sectionID == QLatin1String("primary") && m.showsActivePinnedSeparator)
        section.trailingInset = m.scaledTileSize() * 0.25;
    return section;
}

bool contentFitsCentered(const TileContainerStructure& structure, double available, bool somethingScrolls)
{
    // Compacted widgets may leave room: the chrome is then as long as the content and
    // centred, so the tiles are centred too (where the pointer mapping expects them).
    return !somethingScrolls && structure.metrics.contentScale >= 0.999 && structure.totalContentLength <= available + 0.5;
}

// ---- Magnification ----

bool isMagnificationActive(const TileContainerStructure& structure, const TileMagnificationInputs& inputs,
    double canvasMainExtent)
{
    if (!inputs.magnificationEnabled || inputs.editModeActive || inputs.tileDragged)
        return false;
    if (!(inputs.largeSize > inputs.systemTileSize))
        return false;
    if (structure.metrics.overflow == DockOverflowBehavior::rescale)
        return true;
    return canvasMainExtent <= 0 || structure.totalContentLength <= canvasMainExtent;
}

PointerMapping magnifiedPointerMapping(const TileContainerStructure& structure, std::span<const double> renderedSizes,
    double pointer)
{
    const TileContainerMetrics& m = structure.metrics;
    const double T = m.scaledTileSize();
    const double S = m.scaledSpacing();
    const double e = m.endInset();
    std::optional<double> mapped;
    if (pointer < e)
        mapped = pointer;
    double unmagnifiedEdge = e;
    double magnifiedEdge = e;
    double growth = 0;
    for (size_t i = 0; i < structure.tiles.size(); ++i) {
        if (i > 0) {
            if (!mapped && pointer < unmagnifiedEdge + S)
                mapped = magnifiedEdge + (pointer - unmagnifiedEdge);
            unmagnifiedEdge += S;
            magnifiedEdge += S;
        }
        const double d = structure.baseLengths[i];
        const double r = renderedSizes[i];
        const double f = r > T ? tileMainAxisLength(structure.tiles[i], r, S, m.compactsWidgets, m.vertical()) : d;
        if (!mapped && pointer < unmagnifiedEdge + d)
            mapped = magnifiedEdge + (pointer - unmagnifiedEdge) / (d > 0 ? d : 1) * f;
        growth += f - d;
        unmagnifiedEdge += d;
        magnifiedEdge += f;
    }
    return { growth, mapped ? *mapped : pointer + growth };
}

// ---- The pass ----

TileContainerLayout layoutTileContainer(const TileContainerStructure& structure, const Rect& canvasFrame,
    const TileMagnificationInputs& magnification)
{
    TileContainerLayout layout;
    layoutTileContainer(structure, canvasFrame, magnification, layout);
    return layout;
}

void layoutTileContainer(const TileContainerStructure& structure, const Rect& canvasFrame,
    const TileMagnificationInputs& magnification, TileContainerLayout& layout)
{
    const TileContainerMetrics& m = structure.metrics;
    const bool vertical = m.vertical();
    const double T = m.scaledTileSize();
    const double S = m.scaledSpacing();
    const double thickness = m.thickness();
    const double e = m.endInset();
    const Rect canvas = canvasFrame.standardized();
    const double A = vertical ? canvas.height() : canvas.width();
    const double B = vertical ? canvas.width() : canvas.height();
    const size_t n = structure.tiles.size();

    layout.containerSize = canvas.size;
    layout.scrolling = m.overflow == DockOverflowBehavior::scroll ? scrollingSection(structure, A) : std::nullopt;
    layout.fitsCentered = contentFitsCentered(structure, A, layout.scrolling.has_value());
    layout.magnificationActive = isMagnificationActive(structure, magnification, A);
    layout.pointerAlongAxis = layout.magnificationActive
        ? pointerAlongAxis(magnification.pointer, canvas, structure.totalContentLength, mainAxis(m.edge))
        : std::nullopt;

    // Rendered sizes.
    layout.renderedSizes.resize(n);
    const MagnificationGeometry geometry = MagnificationGeometry::forLayoutPass(
        m.tileSize, m.contentScale, magnification.largeSize, magnification.strength, layout.pointerAlongAxis);
    for (size_t i = 0; i < n; ++i)
        layout.renderedSizes[i] = layout.magnificationActive && structure.magnifiable[i]
            ? magnifiedTileSize(geometry, T, structure.centres[i])
            : T;

    // Growth and shift.
    layout.growth = 0;
    layout.shift = 0;
    if (layout.magnificationActive && layout.pointerAlongAxis) {
        const double p = *layout.pointerAlongAxis;
        const PointerMapping mapping = magnifiedPointerMapping(structure, layout.renderedSizes, p);
        layout.growth = mapping.growth;
        if (structure.totalContentLength > A + 0.5)
            layout.shift = p - mapping.mapped;
    }

    // Main-axis lengths and cross extents.
    layout.frames.resize(n);
    double magnifiedTotal = 0;
    int flexibleSpacers = 0;
    for (size_t i = 0; i < n; ++i) {
        const Size size = tileFrameSize(structure.tiles[i], layout.renderedSizes[i], T, thickness, S, m.compactsWidgets, vertical);
        layout.frames[i].frame.size = size;
        magnifiedTotal += vertical ? size.height : size.width;
        if (structure.tiles[i].kind == DockTileKind::flexibleSpacer)
            ++flexibleSpacers;
    }
    // Flexible spacers share the room a full-axis chrome has beyond the content.
    if (flexibleSpacers > 0 && !layout.scrolling && m.axisSizing == DockWindowAxisSizing::fullAxis) {
        const double content = magnifiedTotal + 2 * e + S * std::max<double>(static_cast<double>(n) - 1, 0);
        const double extra = std::max(0.0, A - content) / flexibleSpacers;
        for (size_t i = 0; i < n; ++i)
            if (structure.tiles[i].kind == DockTileKind::flexibleSpacer)
                (vertical ? layout.frames[i].frame.size.height : layout.frames[i].frame.size.width) += extra;
    }

    // Positions along the main axis, from the stack's start.
    auto lengthOf = [&](size_t i) {
        const Size& size = layout.frames[i].frame.size;
        return vertical ? size.height : size.width;
    };
    const int componentCount = static_cast<int>(structure.components.size());
    std::vector<double> along(n, 0);
    double position = e;
    double viewportStart = 0;
    layout.scrollContentLength = 0;
    for (int c = 0; c < componentCount; ++c) {
        const DockLayoutComponent& component = structure.components[c];
        if (c > 0)
            position += S;
        const int z = component.kind == DockLayoutComponent::Kind::divider ? componentCount : componentCount - component.index;
        const bool scrolls = layout.scrolling && layout.scrolling->component == c;
        double inner = scrolls ? layout.scrolling->leadingInset : position;
        for (int i = component.first; i < component.first + component.count; ++i) {
            if (i > component.first)
                inner += S;
            along[i] = inner;
            inner += lengthOf(i);
            layout.frames[i].z = z;
            layout.frames[i].scrolls = scrolls;
        }
        if (scrolls) {
            const ScrollingSection& section = *layout.scrolling;
            layout.scrollContentLength = inner + section.trailingInset;
            viewportStart = position - section.leadingInset;
            position += section.length - section.leadingInset - section.trailingInset;
        } else {
            position = inner;
        }
    }
    const double stackLength = position + e;
    const double origin = (layout.fitsCentered ? (A - stackLength) / 2 : 0) + layout.shift;

    auto crossOrigin = [&](double extent) {
        switch (m.edge) {
        case ResolvedDockWindowPosition::bottom:
        case ResolvedDockWindowPosition::right:
            return B - extent;
        case ResolvedDockWindowPosition::top:
        case ResolvedDockWindowPosition::left:
            return 0.0;
        }
        return 0.0;
    };
    for (size_t i = 0; i < n; ++i) {
        Rect& frame = layout.frames[i].frame;
        const double main = layout.frames[i].scrolls ? along[i] : origin + along[i];
        const double cross = crossOrigin(vertical ? frame.size.width : frame.size.height);
        frame.origin = vertical ? Point { cross, main } : Point { main, cross };
    }
    if (layout.scrolling) {
        const double start = origin + viewportStart;
        const double length = layout.scrolling->length;
        layout.scrollViewport = vertical ? Rect { 0, start, B, length } : Rect { start, 0, length, B };
    } else {
        layout.scrollViewport = Rect {};
    }
}

} // namespace palvo
