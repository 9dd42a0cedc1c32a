// Tiles from the stored pinned and trailing items. A conversion never changes an item
// and never fails: an item that cannot be shown simply has no tile and stays stored.
#include "dock_model/TileStore.h"

#include "dock_model/TileIdentifiers.h"
#include "dock_model/WidgetKindInfo.h"
#include "dock_model/WidgetRegistration.h"
#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "platform/DesktopNames.h"
#include "platform/FileDisplayName.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "settings_store/PalvoPreferences.h"
#include "widget_data/MediaPlaybackService.h"

namespace palvo {

namespace {
// Two switches, one per section, pick a tile's content from the item's kind and make its id from
// the section's prefix and the item's id. The lookup by tile id matches that same prefix, so the
// two must change together. Widgets and smart stacks go through helpers that both sections share.
// Applications and system folders are first sought among the system Dock's tiles, then resolved
// from the item's own data. The result reflects the preferences, installed applications and
// playing media at the time of the call, so a tile has to be made again when these change.
QString widgetIdentifier(const QString& owner, const WidgetKind& kind) { return joinedID({ owner, u":", widgetKindRawValue(kind) }); }
} // namespace

std::optional<Tile> TileStore::tileForPinnedItem(const PinnedTileItem& item) const
{
    // The id comes from the stored item, not from the application: an item with id "a1" becomes
    // "pinned:a1", and two items for one application with different ids keep separate tiles.
    const QString tileID = joinedID({ u"pinned:", item.id });
    switch (item.kind) {
    case PinnedTileItemKind::app: {
        if (!item.bundleIdentifier)
            return std::nullopt;
        const QString& bundleIdentifier = *item.bundleIdentifier;
        // Tested before either way of finding the application, so a hidden one gets no tile even
        // when the system Dock has it pinned.
        if (preferences_->isAppHidden(bundleIdentifier))
            return std::nullopt;
        // The system Dock's own tile names the application, installed or not.
        const auto systemTile = dockPinnedTilesByBundleIdentifier_.constFind(bundleIdentifier);
        // This answer is final: when the system tile found here holds no application, the result
        // is empty and the installed applications are not searched.
        if (systemTile != dockPinnedTilesByBundleIdentifier_.constEnd())
            return appTileFromSystemDockTile(*systemTile, item);
        if (auto app = appTileForBundleIdentifier(bundleIdentifier))
            return Tile { tileID, std::move(*app) };
        return std::nullopt;
    }
    case PinnedTileItemKind::appFolder: {
        // Without a bundle identifier of its own, the running program has nothing to leave out,
        // and only the hidden list filters the folder.
        const std::optional<QString> own = Platform::get<Workspace>().mainBundleIdentifier();
        const QStringList& hidden = preferences_->hiddenAppBundleIdentifiers();
        QList<AppTile> apps;
        // Members keep their stored order, and an identifier listed twice gives two entries. The
        // system Dock's tiles are not consulted here, so a member that cannot be located drops out
        // of the folder.
        for (const QString& identifier : item.folderBundleIdentifiers) {
            if ((own && identifier == *own) || hidden.contains(identifier))
                continue;
            if (auto app = appTileForBundleIdentifier(identifier))
                apps.append(std::move(*app));
        }
        // The count is taken after filtering: of three stored members, with one hidden and one not
        // installed, a single application remains and the next step shows it without a folder.
        if (apps.isEmpty())
            return std::nullopt;
        // A folder left with one application shows that application, under the folder's id.
        if (apps.size() == 1)
            return Tile { tileID, apps.takeFirst() };
        // Only the tile carries these fallbacks for a missing name or mode; the stored item still
        // has none, so a changed default would reach old items too.
        return Tile { tileID,
            AppFolderTile { item.id, item.folderDisplayName.value_or(QStringLiteral("Folder")), std::move(apps),
                item.appFolderDisplayMode.value_or(AppFolderTileDisplayMode::grid), item.folderContentViewMode.value_or(FolderTileContentViewMode::grid) } };
    }
    case PinnedTileItemKind::launchpad:
        return Tile { tileID, LaunchpadTile { item.id, QStringLiteral("Launchpad") } };
    case PinnedTileItemKind::startMenu:
        return Tile { tileID, StartMenuTile { item.id, QStringLiteral("Start") } };
    case PinnedTileItemKind::widget:
        return tileForWidgetItem(tileID, item.widgetKind, item.widgetOwnerBundleIdentifier, item.widgetSpan);
    case PinnedTileItemKind::smartStack:
        return smartStackTile(tileID, item.id, item.hiddenWidgetOwnerBundleIdentifiers);
    case PinnedTileItemKind::spacer:
        return Tile { tileID, TileContent::spacer() };
    case PinnedTileItemKind::flexibleSpacer:
        return Tile { tileID, TileContent::flexibleSpacer() };
    case PinnedTileItemKind::divider:
        return Tile { tileID, TileContent::divider() };
    }
    // Each case above returns, so only a kind value outside the enumerators gets here.
    return std::nullopt;
}

std::optional<Tile> TileStore::tileForTrailingItem(const TrailingTileItem& item) const
{
    // The prefix differs from the pinned one, so equal item ids in the two sections still give
    // different tile ids.
    const QString tileID = joinedID({ u"trailing:", item.id });
    switch (item.kind) {
    case TrailingTileItemKind::trash:
        return Tile { tileID, TileContent::trash() };
    case TrailingTileItemKind::widget:
        return tileForWidgetItem(tileID, item.widgetKind, item.widgetOwnerBundleIdentifier, item.widgetSpan);
    case TrailingTileItemKind::smartStack:
        return smartStackTile(tileID, item.id, item.hiddenWidgetOwnerBundleIdentifiers);
    case TrailingTileItemKind::spacer:
        return Tile { tileID, TileContent::spacer() };
    case TrailingTileItemKind::flexibleSpacer:
        return Tile { tileID, TileContent::flexibleSpacer() };
    case TrailingTileItemKind::divider:
        return Tile { tileID, TileContent::divider() };
    case TrailingTileItemKind::folder: {
        // The system Dock's folder gives the place and the name; the item's own modes win.
        if (const auto source = sourceFolderTile(item)) {
            // With a source found, the item's own URL and name are not read, even when set. Each
            // mode is settled separately: an item that stores only a sort mode takes the other two
            // from the system folder.
            return Tile { tileID,
                FolderTile { source->url, source->displayName, item.folderDisplayMode.value_or(source->displayMode),
                    item.folderContentViewMode.value_or(source->contentViewMode), item.folderSortMode.value_or(source->sortMode) } };
        }
        // Reached when the item names no source tile, or names one that is no longer a known
        // system folder. Then only a stored URL can still give a tile.
        if (!item.folderURL)
            return std::nullopt;
        const QUrl& url = *item.folderURL;
        // The name is chosen with a conditional because value_or would evaluate its argument
        // first, and so look up the display name even when the item has one.
        return Tile { tileID,
            FolderTile { url, item.folderDisplayName ? *item.folderDisplayName : displayNameAtPath(url.path()),
                item.folderDisplayMode.value_or(FolderTileDisplayMode::contents), item.folderContentViewMode.value_or(FolderTileContentViewMode::grid),
                item.folderSortMode.value_or(FolderTileSortMode::dateAdded) } };
    }
    }
    return std::nullopt;
}

std::optional<Tile> TileStore::tileForWidgetItem(const QString& tileID, const std::optional<WidgetKind>& kind, const std::optional<QString>& owner,
    const std::optional<TileSpan>& span) const
{
    // Kind and owner together form the widget's identifier, so neither has a usable default; a
    // missing span does. Owner "com.example.app" gives "com.example.app:" followed by the kind's
    // raw value. Two placements of one widget share that identifier and differ only in their tile
    // id.
    if (!kind || !owner)
        return std::nullopt;
    return Tile { tileID, WidgetTile { widgetIdentifier(*owner, *kind), widgetKindTitle(*kind), *kind, *owner, span.value_or(TileSpan::three) } };
}

Tile TileStore::smartStackTile(const QString& tileID, const QString& itemID, const QStringList& hiddenOwners) const
{
    // A stack is always three tiles wide; a span stored on its item is not used.
    return Tile { tileID, SmartStackTile { itemID, QStringLiteral("Smart Stack"), smartStackWidgets(hiddenOwners), TileSpan::three } };
}

// Gives a tile in every case: when the application cannot be located, the desktop's name for its
// file manager stands in. The id is built from the bundle identifier, as no stored item is
// involved.
Tile TileStore::finderTile()
{
    const QString finder = QString::fromLatin1(kFinderBundleIdentifier);
    const std::optional<QUrl> url = Platform::get<Workspace>().urlForApplication(finder);
    return Tile { joinedID({ u"pinned:", finder }), AppTile { finder, url ? displayNameAtPath(url->path()) : desktopNames()->fileManager(), std::nullopt } };
}

std::optional<AppTile> TileStore::appTileForBundleIdentifier(const QString& bundleIdentifier)
{
    if (bundleIdentifier.isEmpty())
        return std::nullopt;
    // The URL serves twice, as the test that the application can be found and as the path its
    // display name is read from.
    const std::optional<QUrl> url = Platform::get<Workspace>().urlForApplication(bundleIdentifier);
    if (!url)
        return std::nullopt;
    return AppTile { bundleIdentifier, displayNameAtPath(url->path()), std::nullopt };
}

// Only the display name is taken from the system's tile. The id and bundle identifier come from
// the item, so that the lookup by tile id leads back to it.
std::optional<Tile> TileStore::appTileFromSystemDockTile(const Tile& systemTile, const PinnedTileItem& item)
{
    const AppTile* app = systemTile.content.app();
    if (!app)
        return std::nullopt;
    return Tile { joinedID({ u"pinned:", item.id }), AppTile { item.bundleIdentifier.value_or(QString()), app->displayName, std::nullopt } };
}

std::optional<FolderTile> TileStore::sourceFolderTile(const TrailingTileItem& item) const
{
    if (!item.sourceTileID)
        return std::nullopt;
    const auto it = systemOtherTilesByID_.constFind(*item.sourceTileID);
    if (it == systemOtherTilesByID_.constEnd())
        return std::nullopt;
    // A matching id is not enough, since the tile may hold something other than a folder. The
    // folder is returned as a copy, independent of the map.
    if (const FolderTile* folder = it->content.folder())
        return *folder;
    return std::nullopt;
}

QList<WidgetTile> TileStore::smartStackWidgets(const QStringList& hiddenOwnerBundleIdentifiers) const
{
    const QSet<QString> hidden(hiddenOwnerBundleIdentifiers.begin(), hiddenOwnerBundleIdentifiers.end());
    QList<WidgetTile> widgets = availableWidgetTiles();
    // Removal goes by owner, not by single widget: hiding a player's bundle identifier drops its
    // registered widgets as well as its now-playing one.
    widgets.removeIf([&hidden](const WidgetTile& widget) { return hidden.contains(widget.ownerBundleIdentifier); });
    return widgets;
}

// Registered widgets come first, in registration order, then one now-playing widget for each
// player that has content, sorted by name.
QList<WidgetTile> TileStore::availableWidgetTiles() const
{
    QList<WidgetTile> widgets;
    for (const WidgetRegistration& registration : WidgetRegistration::smartStackRegistrations()) {
        widgets.append(WidgetTile { widgetIdentifier(registration.ownerBundleIdentifier, registration.kind), widgetKindTitle(registration.kind),
            registration.kind, registration.ownerBundleIdentifier, registration.defaultSpan });
    }
    // Pointers let the sort move no states about. They are used up before the method returns, and
    // the states must not change until then.
    std::vector<const MediaPlaybackState*> players;
    for (const MediaPlaybackState& state : mediaPlayback_->statesByBundleIdentifier().get())
        if (state.hasNowPlayingContent())
            players.push_back(&state);
    // The stable sort keeps players with equal names in the order in which they were met.
    text::stableSortLocalized(players, [](const MediaPlaybackState* state) -> const QString& { return state->displayName; });
    for (const MediaPlaybackState* state : players) {
        widgets.append(WidgetTile { widgetIdentifier(state->bundleIdentifier, WidgetKind::nowPlaying()), localized("Now Playing"), WidgetKind::nowPlaying(),
            state->bundleIdentifier, TileSpan::three });
    }
    return widgets;
}

std::optional<AppWidgetDisplay> TileStore::appWidgetDisplay(const QString& bundleIdentifier) const
{
    // The first entry for an application wins, the same choice showAppWidgetDisplays makes when
    // entries repeat.
    for (const AppWidgetDisplay& display : preferences_->appWidgetDisplays())
        if (display.bundleIdentifier == bundleIdentifier)
            return display;
    return std::nullopt;
}

} // namespace palvo
