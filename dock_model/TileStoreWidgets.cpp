// Widgets shown on application tiles and in smart stacks, widget placements, and the
// spans of widget items.
#include "dock_model/TileStore.h"

#include "dock_model/TileIdentifiers.h"
#include "dock_model/WidgetKindInfo.h"
#include "dock_model/WidgetRegistration.h"
#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "settings_store/PalvoPreferences.h"
#include "widget_data/MediaPlaybackService.h"

namespace palvo {

namespace {

// For this owner appWidgetOptions asks for any current playback state; other applications need an
// entry of their own among the players.
const QLatin1StringView kOwnNowPlayingBundle("verinalt.Palvo.now-playing");

// Names the widget by owner and kind, the same form that appendWidgetPlacementTiles uses for
// placed widgets.
WidgetTile widgetTile(const WidgetKind& kind, const QString& owner, TileSpan span, QString title)
{
    return WidgetTile { joinedID({ owner, u":", widgetKindRawValue(kind) }), std::move(title), kind, owner, span };
}

// The owners a smart stack hides, sorted, after showing or hiding one.
QStringList hiddenOwnersAfter(const QStringList& hidden, const QString& owner, bool shown)
{
    // The set sorts and drops repeats, so the stored list does not depend on the order of the
    // user's choices. Hiding b in c, a gives a, b, c; showing an owner that is not hidden changes
    // nothing but the order.
    std::set<QString> owners(hidden.begin(), hidden.end());
    if (shown)
        owners.erase(owner);
    else
        owners.insert(owner);
    return QStringList(owners.begin(), owners.end());
}

} // namespace

// ---- Application tiles ----

TileSpan TileStore::defaultWidgetSpan(const WidgetKind& kind, const QString& ownerBundleIdentifier)
{
    for (const WidgetRegistration& registration : WidgetRegistration::allRegistrations())
        if (registration.kind == kind && registration.ownerBundleIdentifier == ownerBundleIdentifier)
            return registration.defaultSpan;
    // Reached when the owner has no registration of this kind, as with a now-playing widget on a
    // player that registers none.
    return TileSpan::three;
}

// Lists the widgets registered for the application, then adds now playing if it is a player.
// Members of pinned folders get no options, matching setAppWidgetDisplay, which refuses them.
QList<WidgetTile> TileStore::appWidgetOptions(const QString& bundleIdentifier) const
{
    if (bundleIdentifier.isEmpty() || isAppInPinnedFolder(bundleIdentifier))
        return {};
    QList<WidgetTile> options;
    for (const WidgetRegistration& registration : WidgetRegistration::allRegistrations())
        if (registration.ownerBundleIdentifier == bundleIdentifier)
            options.append(widgetTile(registration.kind, bundleIdentifier, registration.defaultSpan, widgetKindTitle(registration.kind)));
    const bool isPlayer = bundleIdentifier == kOwnNowPlayingBundle ? mediaPlayback_->currentState().has_value()
                                                                  : mediaPlayback_->statesByBundleIdentifier().get().contains(bundleIdentifier);
    // A tile that shows the now-playing widget keeps the option after its player quit.
    // The dock's own now-playing owner lists it in the catalogue already: once is enough.
    const std::optional<AppWidgetDisplay> display = appWidgetDisplay(bundleIdentifier);
    // Checks what the catalogue loop added, so the option below cannot appear twice.
    const bool listed = std::any_of(options.cbegin(), options.cend(), [](const WidgetTile& widget) { return widget.kind == WidgetKind::nowPlaying(); });
    if (!listed && (isPlayer || (display && display->kind == WidgetKind::nowPlaying()))) {
        options.append(widgetTile(WidgetKind::nowPlaying(), bundleIdentifier, defaultWidgetSpan(WidgetKind::nowPlaying(), bundleIdentifier),
            localized("Now Playing")));
    }
    return options;
}

// Keeps one display per application by removing the old entry before adding the new one. Nothing
// is stored or rebuilt when the list comes out the same.
void TileStore::setAppWidgetDisplay(const QString& bundleIdentifier, const WidgetKind& kind)
{
    if (bundleIdentifier.isEmpty() || isAppInPinnedFolder(bundleIdentifier))
        return;
    const std::optional<AppWidgetDisplay> current = appWidgetDisplay(bundleIdentifier);
    // Choosing the kind already shown keeps its present span; another kind starts at its default.
    const TileSpan span = current && current->kind == kind ? current->span : defaultWidgetSpan(kind, bundleIdentifier);
    std::vector<AppWidgetDisplay> displays = preferences_->appWidgetDisplays.peek();
    std::erase_if(displays, [&bundleIdentifier](const AppWidgetDisplay& display) { return display.bundleIdentifier == bundleIdentifier; });
    displays.push_back(AppWidgetDisplay { bundleIdentifier, kind, span });
    // Sorting makes the comparison below meaningful. With a, b, c stored, choosing a's kind again
    // gives b, c, a, and the sort brings back a, b, c, which equals the stored list.
    text::stableSortLocalized(displays, [](const AppWidgetDisplay& display) -> const QString& { return display.bundleIdentifier; });
    if (displays == preferences_->appWidgetDisplays.peek())
        return;
    // Stored before the rebuild, so that the new tiles are made from the new displays.
    preferences_->appWidgetDisplays.set(std::move(displays));
    rebuildTiles();
}

// Changes the span of a display that exists; it never creates one. The kind stays as it is.
void TileStore::setAppWidgetSpan(const QString& bundleIdentifier, TileSpan span)
{
    const std::optional<AppWidgetDisplay> display = appWidgetDisplay(bundleIdentifier);
    if (!display || isAppInPinnedFolder(bundleIdentifier) || span == display->span)
        return;
    // The kind may not allow the requested span. A date widget supports one only, so asking for
    // three resolves to one; if it already has that, the next test ends the call without a store.
    const TileSpan resolved = resolveSpan(span, widgetKindSupportedSpans(display->kind));
    if (resolved == display->span)
        return;
    std::vector<AppWidgetDisplay> displays = preferences_->appWidgetDisplays.peek();
    // The assignment below needs a match, so appWidgetDisplay above must answer from this same
    // list.
    const auto entry = std::find_if(displays.begin(), displays.end(), [&bundleIdentifier](const AppWidgetDisplay& d) { return d.bundleIdentifier == bundleIdentifier; });
    *entry = AppWidgetDisplay { bundleIdentifier, display->kind, resolved };
    preferences_->appWidgetDisplays.set(std::move(displays));
    rebuildTiles();
}

// Has no check for pinned folders, unlike the two setters, so a display can also be removed after
// its application went into a folder.
void TileStore::removeAppWidgetDisplay(const QString& bundleIdentifier)
{
    std::vector<AppWidgetDisplay> displays = preferences_->appWidgetDisplays.peek();
    // The number of erased entries doubles as the test for a change: with none, neither the store
    // nor the rebuild happens.
    if (std::erase_if(displays, [&bundleIdentifier](const AppWidgetDisplay& display) { return display.bundleIdentifier == bundleIdentifier; }) == 0)
        return;
    preferences_->appWidgetDisplays.set(std::move(displays));
    rebuildTiles();
}

// Kind and owner must both match; the same kind placed for another owner stays. Repeated
// placements of the pair all go at once.
void TileStore::removeWidgetPlacement(const WidgetKind& kind, const QString& ownerBundleIdentifier)
{
    std::vector<WidgetPlacement> placements = preferences_->widgetPlacements.peek();
    const auto removed = std::erase_if(placements, [&](const WidgetPlacement& placement) {
        return placement.kind == kind && placement.ownerBundleIdentifier == ownerBundleIdentifier;
    });
    if (removed == 0)
        return;
    preferences_->widgetPlacements.set(std::move(placements));
    rebuildTiles();
}

// ---- Smart stacks ----

QList<WidgetTile> TileStore::smartStackWidgetCandidates(const QString& tileID) const
{
    // Kept in a local for the whole function because `hiddenList` points to a list reached through
    // it.
    const std::optional<ItemScope> scope = itemScopeForTileID(tileID);
    const QStringList* hiddenList = nullptr;
    if (scope && scope->pinned() && scope->pinned()->kind == PinnedTileItemKind::smartStack)
        hiddenList = &scope->pinned()->hiddenWidgetOwnerBundleIdentifiers;
    else if (scope && scope->trailing() && scope->trailing()->kind == TrailingTileItemKind::smartStack)
        hiddenList = &scope->trailing()->hiddenWidgetOwnerBundleIdentifiers;
    // A null pointer means the tile is no smart stack. A stack that hides nothing has an empty
    // list instead and goes on to return every available widget.
    if (!hiddenList)
        return {};
    const QSet<QString> hidden(hiddenList->begin(), hiddenList->end());
    QList<WidgetTile> shown;
    QList<WidgetTile> hiddenWidgets;
    // Shown widgets come first, hidden ones after, each group in its available order: a, b, c with
    // a hidden gives b, c, a. The loop runs over a temporary list, so its elements can be moved
    // out.
    for (WidgetTile& widget : availableWidgetTiles())
        (hidden.contains(widget.ownerBundleIdentifier) ? hiddenWidgets : shown).append(std::move(widget));
    return shown + hiddenWidgets;
}

// Answers false for a tile that is not a smart stack, so false alone does not mean the owner is
// hidden.
bool TileStore::isWidgetOwnerShownInSmartStack(const QString& tileID, const QString& ownerBundleIdentifier) const
{
    const std::optional<ItemScope> scope = itemScopeForTileID(tileID);
    if (scope && scope->pinned() && scope->pinned()->kind == PinnedTileItemKind::smartStack)
        return !scope->pinned()->hiddenWidgetOwnerBundleIdentifiers.contains(ownerBundleIdentifier);
    if (scope && scope->trailing() && scope->trailing()->kind == TrailingTileItemKind::smartStack)
        return !scope->trailing()->hiddenWidgetOwnerBundleIdentifiers.contains(ownerBundleIdentifier);
    return false;
}

// Looks among the pinned items first, then the trailing ones. A tile of another kind or an unknown
// id leaves both lists alone.
void TileStore::setSmartStackWidgetShown(const QString& tileID, const QString& ownerBundleIdentifier, bool shown)
{
    if (const auto index = pinnedItemIndex(tileID); index && preferences_->pinnedItems.peek()[*index].kind == PinnedTileItemKind::smartStack) {
        std::vector<PinnedTileItem> items = preferences_->pinnedItems.peek();
        // A reference into the working copy: the edit has to be finished before `items` is moved
        // into the store call.
        PinnedTileItem& stack = items[*index];
        stack.hiddenWidgetOwnerBundleIdentifiers = hiddenOwnersAfter(stack.hiddenWidgetOwnerBundleIdentifiers, ownerBundleIdentifier, shown);
        storePinnedItems(std::move(items));
        return;
    }
    if (const auto index = trailingItemIndex(tileID); index && preferences_->trailingItems.peek()[*index].kind == TrailingTileItemKind::smartStack) {
        std::vector<TrailingTileItem> items = preferences_->trailingItems.peek();
        TrailingTileItem& stack = items[*index];
        stack.hiddenWidgetOwnerBundleIdentifiers = hiddenOwnersAfter(stack.hiddenWidgetOwnerBundleIdentifiers, ownerBundleIdentifier, shown);
        storeTrailingItems(std::move(items));
    }
}

// ---- Spans of widget items ----

void TileStore::setPinnedWidgetSpan(const QString& tileID, TileSpan span)
{
    const auto index = pinnedItemIndex(tileID);
    if (!index)
        return;
    std::vector<PinnedTileItem> items = preferences_->pinnedItems.peek();
    PinnedTileItem& item = items[*index];
    // Only widget items carry a span to change, and an unchanged one is not stored again. The span
    // is taken as given, without the resolveSpan step of setAppWidgetSpan.
    if (item.kind != PinnedTileItemKind::widget || item.widgetSpan == span)
        return;
    item.widgetSpan = span;
    storePinnedItems(std::move(items));
}

// The counterpart of setPinnedWidgetSpan for trailing items, with the same conditions.
void TileStore::setTrailingWidgetSpan(const QString& tileID, TileSpan span)
{
    const auto index = trailingItemIndex(tileID);
    if (!index)
        return;
    // The index was found in the stored list, so the copy must be used as it is, before anything
    // reorders it.
    std::vector<TrailingTileItem> items = preferences_->trailingItems.peek();
    TrailingTileItem& item = items[*index];
    if (item.kind != TrailingTileItemKind::widget || item.widgetSpan == span)
        return;
    item.widgetSpan = span;
    storeTrailingItems(std::move(items));
}

} // namespace palvo
