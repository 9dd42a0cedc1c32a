/*
 * Turns a folder and the surrounding dock state into the values a tile's face is drawn from.
 * Setters and change bridges all lead to recompute, which gathers the inputs, stores one layout
 * and emits a single changed signal. The cell and card lists are built from that layout on each
 * read, using its entries as indices into the current folder's apps. Folder and layout must
 * therefore change together: replacing the folder without a recompute could leave indices past the
 * end of its apps.
 */
#include "tiles/AppFolderTileViewModel.h"

#include "dock_model/DockLayoutService.h"
#include "dock_model/TileStore.h"
#include "foundation/QmlBridge.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileImages.h"
#include "workspace/WorkspaceService.h"

#include <QVariantMap>

namespace palvo {

AppFolderTileViewModel::AppFolderTileViewModel(QObject* parent)
    : QObject(parent)
{
    // The first lambda discards its results: the reads themselves tell the bridge what to watch. A
    // tracked setting that recompute starts to use has to be read here too, or its changes may not
    // refresh the face.
    bridgeTrackedChanges(this,
        [] {
            const PalvoPreferences& prefs = PalvoPreferences::shared();
            prefs.effectiveTileClipShape();
            prefs.showsGroupedOpenedAppsInDock();
            prefs.showsGroupedOpenedAppsBackdrop();
            prefs.appIconOverrides();
            resolvedDockWindowPosition();
            DockSettingsService::shared().magnification();
            DockSettingsService::shared().effectiveTileSize();
        },
        [this] { recompute(); })
        .storeIn(cancellables_);
    // These three sources are followed through their publishers instead of the tracked reads
    // above.
    bridgePublishedChanges(this, WorkspaceService::shared().runningApps().publisher(), [this] { recompute(); }).storeIn(cancellables_);
    bridgePublishedChanges(this, DockLayoutService::shared().contentScale().publisher(), [this] { recompute(); }).storeIn(cancellables_);
    bridgePublishedChanges(this, TileStore::shared().tiles().publisher(), [this] { recompute(); }).storeIn(cancellables_);
}

AppFolderTileViewModel::~AppFolderTileViewModel() = default;

QVariant AppFolderTileViewModel::tileValue() const
{
    // Reading the property gives the folder's identifier, not the Tile that was written, so the
    // value cannot be fed back into the setter.
    return QVariant::fromValue(folder_.identifier);
}

void AppFolderTileViewModel::setTileValue(const QVariant& value)
{
    // The cast below is valid only for a variant holding exactly a Tile. Another type, or a tile
    // without an app folder, leaves the previous folder in place.
    if (value.metaType() != QMetaType::fromType<Tile>())
        return;
    if (const AppFolderTile* folder = static_cast<const Tile*>(value.constData())->content.appFolder())
        setFolder(*folder);
}

void AppFolderTileViewModel::setFolder(const AppFolderTile& folder)
{
    // The flag lets the first folder through even if it equals the default-constructed one, so it
    // still triggers a recompute.
    if (hasFolder_ && folder == folder_)
        return;
    folder_ = folder;
    hasFolder_ = true;
    recompute();
}

void AppFolderTileViewModel::setFaceSize(QSizeF size)
{
    if (size == faceSize_)
        return;
    faceSize_ = size;
    recompute();
}

void AppFolderTileViewModel::setCornerRadius(qreal radius)
{
    // qFuzzyCompare is relative and breaks down near zero, hence the shift by 1: 0 and 1e-13 count
    // as equal here but would differ without it.
    if (qFuzzyCompare(radius + 1, cornerRadius_ + 1))
        return;
    cornerRadius_ = radius;
    recompute();
}

void AppFolderTileViewModel::setSuppressesGroupedOpenedBackdrop(bool suppressed)
{
    if (suppressed == suppressed_)
        return;
    suppressed_ = suppressed;
    recompute();
}

ResolvedDockWindowPosition AppFolderTileViewModel::dockEdge()
{
    return resolvedDockWindowPosition();
}

QUrl AppFolderTileViewModel::iconImage(const QString& bundleIdentifier)
{
    return iconImageRequest(bundleIdentifier).url();
}

TileImageRequest AppFolderTileViewModel::iconImageRequest(const QString& bundleIdentifier)
{
    TileImageRequest request;
    if (const std::optional<QUrl> url = PalvoPreferences::shared().appIconURL(bundleIdentifier)) {
        request.source = TileImageRequest::Source::file;
        // A file source takes a local path as payload; otherwise the request keeps its default
        // source and the payload is the bundle identifier.
        request.payload = url->toLocalFile();
    } else {
        request.payload = bundleIdentifier;
    }
    return request;
}

void AppFolderTileViewModel::recompute()
{
    const PalvoPreferences& prefs = PalvoPreferences::shared();
    const DockSettingsService& dock = DockSettingsService::shared();
    const bool isInline = folder_.contentViewMode == FolderTileContentViewMode::inline_;
    // Membership in the expanded set counts only in inline mode; a folder in another mode is
    // treated as collapsed even if its identifier is listed.
    const bool expanded = isInline && TileStore::shared().expandedInlineAppFolderIDs().contains(folder_.identifier);
    // Counts folder entries whose application runs, not processes or windows: with three apps of
    // which two run, the result is 2.
    int running = 0;
    for (const AppTile& app : folder_.apps)
        if (WorkspaceService::shared().isRunning(app.bundleIdentifier))
            ++running;
    // Settled before the layout because the count is an input to it and to the backdrop decision,
    // as well as a property of its own.
    grouped_ = AppFolderTileFace::groupedOpenedAppCount(suppressed_, isInline, expanded, static_cast<int>(folder_.apps.size()), prefs.showsGroupedOpenedAppsInDock(), running);

    AppFolderTileFace::Inputs in;
    in.width = faceSize_.width();
    in.height = faceSize_.height();
    in.cornerRadius = cornerRadius_;
    circle_ = prefs.effectiveTileClipShape() == DockClipShape::circle;
    in.circle = circle_;
    in.stack = folder_.displayMode == AppFolderTileDisplayMode::stack;
    for (const AppTile& app : folder_.apps) {
        std::optional<double> fraction;
        // An override's padding applies only when its icon URL resolves. Otherwise an empty value
        // is appended, which keeps this list parallel to the folder's apps.
        if (prefs.appIconURL(app.bundleIdentifier))
            if (const auto override = prefs.appIconOverride(app.bundleIdentifier))
                fraction = override->paddingFraction;
        in.iconPaddingFractions.append(fraction);
    }
    in.isExpandedInline = expanded;
    in.edge = dockEdge();
    // The layout gets the scaled size: a tile size of 64 at a content scale of 0.5 goes in as 32.
    in.tileSize = dock.effectiveTileSize() * DockLayoutService::shared().contentScale().get();
    in.groupedOpenedAppCount = grouped_;
    in.showsGroupedOpenedBackdrop = AppFolderTileFace::showsGroupedOpenedBackdrop(dock.magnification(), grouped_, prefs.showsGroupedOpenedAppsBackdrop());
    layout_ = AppFolderTileFace::layout(in);
    // Emitted after all results are stored, so a handler that reads several properties sees one
    // consistent state. It fires even when the new layout equals the old.
    emit changed();
}

QVariantList AppFolderTileViewModel::cells() const
{
    QVariantList result;
    for (const AppFolderTileFace::GridCell& cell : layout_.cells) {
        QVariantMap map { { QStringLiteral("frame"), cell.frame.toQt() }, { QStringLiteral("filled"), cell.entry.has_value() } };
        if (cell.entry) {
            TileImageRequest source = iconImageRequest(folder_.apps[*cell.entry].bundleIdentifier);
            Rect drawn = cell.iconRect;
            // A circular icon is drawn larger than its cell and cut to the smaller circle:
            // the cut is baked into the image, which is then drawn at the circle's rect.
            if (circle_ && cell.iconRect.width() > 0) {
                // The ratio is the visible share of the icon's width: a clip 30 wide over an icon
                // 40 wide gives 0.75 before quantizing. The width check above keeps the division
                // away from zero.
                source.circleRatio = TileImageRequest::quantizedRatio(cell.clipRect.width() / cell.iconRect.width());
                drawn = cell.clipRect;
            }
            map.insert(QStringLiteral("iconSource"), source.url());
            map.insert(QStringLiteral("iconRect"), drawn.toQt());
        } else {
            map.insert(QStringLiteral("slotRect"), cell.slotRect.toQt());
            map.insert(QStringLiteral("slotRadius"), cell.slotRadius);
        }
        result.append(map);
    }
    return result;
}

QVariantList AppFolderTileViewModel::cards() const
{
    QVariantList result;
    for (const AppFolderTileFace::StackCard& card : layout_.cards)
        result.append(QVariantMap { { QStringLiteral("iconSource"), iconImage(folder_.apps[card.entry].bundleIdentifier) },
            { QStringLiteral("bundleIdentifier"), folder_.apps[card.entry].bundleIdentifier }, { QStringLiteral("rotation"), card.rotation },
            { QStringLiteral("dx"), card.dx }, { QStringLiteral("dy"), card.dy } });
    return result;
}

} // namespace palvo
