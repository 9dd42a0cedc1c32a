/*
 * Builds the context menus of widget tiles and works out which spans a widget may take. The menu
 * builder asks for the span entry first, lets the widget's kind decide which entries surround it,
 * and puts the removal entry last. Entries are computed from the tile and the shared services at
 * the moment of the call, so a menu shows the state it was opened in. The handlers run later: they
 * hold copies of identifiers, URLs and flags, never references to the tile, and look the services
 * up again when chosen.
 */
#include "tiles/menus/TileContextMenus.h"

#include "dock_model/TileStore.h"
#include "dock_model/WidgetKindInfo.h"
#include "foundation/Localization.h"
#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "settings_store/DockSettingsService.h"
#include "tiles/TileMenuNeighbours.h"
#include "tiles/TileNeighbours.h"
#include "widget_data/MediaPlaybackService.h"
#include "workspace/WorkspaceService.h"

namespace palvo::TileMenus {

namespace {

// The owner that names no player of its own: `nowPlayingPlayerBundleIdentifier` compares against
// it and then asks the playback service instead.
const QString builtInNowPlayingOwner = QStringLiteral("verinalt.Palvo.now-playing");

// The title is a localization key. Text that comes from the user's data, such as a reminder's
// title, goes to `ContextAction::makeAction` directly.
ContextAction action(const char* title, std::function<void()> handler) { return ContextAction::makeAction(localized(title), std::move(handler)); }

ContextAction activateAction(const char* title, const QString& bundleIdentifier)
{
    return action(title, [bundleIdentifier] { WorkspaceService::shared().activateApplication(bundleIdentifier); });
}

// The entry that opens the application, and the divider after it, where the desktop has
// that application; nothing where choosing it would open nothing.
void appendOpenApp(QList<ContextAction>& list, const char* title, const QString& bundleIdentifier)
{
    // The divider is added together with the entry, so when the application or the workspace
    // service is absent the list stays exactly as it was and callers need no check.
    auto workspace = Platform::find<Workspace>();
    if (workspace && workspace->urlForApplication(bundleIdentifier))
        list << activateAction(title, bundleIdentifier) << ContextAction::makeDivider();
}

void setWidgetSpan(const QString& tileID, TileSpan span)
{
    // The prefix of the identifier tells which of the store's lists holds the widget; the store
    // gets the whole identifier, prefix included. With any other prefix nothing happens.
    if (tileID.startsWith(QStringLiteral("pinned:")))
        TileStore::shared().setPinnedWidgetSpan(tileID, span);
    else if (tileID.startsWith(QStringLiteral("trailing:")))
        TileStore::shared().setTrailingWidgetSpan(tileID, span);
}

// An unscheduled reminder has no due word, so its list's title stands in. The result can be empty,
// which the caller must handle.
QString reminderLabel(const ReminderMenuItem& item)
{
    switch (item.dueCategory) {
    case ReminderDueCategory::overdue:
        return QStringLiteral("overdue");
    case ReminderDueCategory::today:
        return QStringLiteral("today");
    case ReminderDueCategory::upcoming:
        return QStringLiteral("upcoming");
    case ReminderDueCategory::unscheduled:
        return item.listTitle;
    }
    return {};
}

// None when no reminder is open, so that the menu never shows an empty submenu.
std::optional<ContextAction> completeRemindersAction()
{
    const QList<ReminderMenuItem> items = TileWidgetData::shared().openReminders();
    if (items.isEmpty())
        return std::nullopt;
    QList<ContextAction> entries;
    // `first(n)` requires n to be no larger than the list, hence the minimum: 3 reminders give 3
    // entries, 8 give the first 5.
    for (const ReminderMenuItem& item : items.first(std::min<qsizetype>(items.size(), 5))) {
        const QString label = reminderLabel(item);
        // An overdue "Pay rent" becomes "Pay rent - overdue"; with an empty label the separator is
        // dropped too.
        const QString title = label.isEmpty() ? item.title : item.title + QStringLiteral(" - ") + label;
        const QString identifier = item.identifier;
        entries << ContextAction::makeAction(title, [identifier] { postToMain([identifier] { TileWidgetData::shared().completeReminder(identifier); }); });
    }
    return ContextAction::makeSubmenu(localized("Complete"), entries);
}

// With span: the span entry, with the dividers the kind puts around it.
void appendSpan(QList<ContextAction>& list, const std::optional<ContextAction>& span, bool dividerBefore)
{
    if (!span)
        return;
    // On an empty list this adds nothing, so the span entry can open the menu without a divider
    // above it.
    if (dividerBefore)
        appendDividerIfNeeded(list);
    list << *span;
}

// Two identifiers are in play: the player's is used only to open the application, while playback
// and favorite commands are addressed to the widget's owner.
QList<ContextAction> nowPlayingActions(const WidgetTile& widget)
{
    QList<ContextAction> list;
    const QString owner = widget.ownerBundleIdentifier;
    // With the built-in owner and no known player, both the entry and its divider are left out.
    if (const std::optional<QString> player = nowPlayingPlayerBundleIdentifier(owner))
        list << activateAction("Open App", *player) << ContextAction::makeDivider();
    list << action("Play/Pause", [owner] { postToMain([owner] { TileActions::shared().togglePlayPause(owner); }); })
         << action("Previous Track", [owner] { postToMain([owner] { TileWidgetData::shared().previousTrack(owner); }); })
         << action("Next Track", [owner] { postToMain([owner] { TileWidgetData::shared().nextTrack(owner); }); });
    if (const std::optional<MediaFavoriteState> favorite = TileWidgetData::shared().favoriteState(owner)) {
        // Read once, for both the title and the handler: the entry does what its title says even
        // if the state changes while the menu is open.
        const bool isFavorite = favorite->isFavorite;
        list << action(isFavorite ? "Unfavorite" : "Favorite",
            [owner, isFavorite] { postToMain([owner, isFavorite] { TileWidgetData::shared().setFavorite(!isFavorite, owner); }); });
    }
    return list;
}

} // namespace

QString spanTitle(TileSpan span)
{
    switch (span) {
    case TileSpan::one:
        return QStringLiteral("1 Tile");
    case TileSpan::two:
        return QStringLiteral("2 Tiles");
    case TileSpan::three:
        return QStringLiteral("3 Tiles");
    case TileSpan::four:
        return QStringLiteral("4 Tiles");
    }
    return {};
}

// The spans a widget can take at the dock's edge: one on a side dock, else the kind's
// spans up to three.
std::vector<TileSpan> availableWidgetSpans(const WidgetKind& kind)
{
    const ResolvedDockWindowPosition edge = resolvedDockWindowPosition();
    if (edge == ResolvedDockWindowPosition::left || edge == ResolvedDockWindowPosition::right)
        return { TileSpan::one };
    std::vector<TileSpan> spans = widgetKindSupportedSpans(kind);
    // Works on a local copy. A kind with one, two and four keeps one and two; a kind with only
    // four would be left with none, which `spanAction` treats as no choice.
    std::erase(spans, TileSpan::four);
    return spans;
}


// For the built-in owner the answer follows the current playback and can differ from call to call;
// any other non-empty owner is itself the player.
std::optional<QString> nowPlayingPlayerBundleIdentifier(const QString& ownerBundleIdentifier)
{
    if (ownerBundleIdentifier == builtInNowPlayingOwner) {
        const std::optional<MediaPlaybackState> state = MediaPlaybackService::shared().currentState();
        if (!state || state->bundleIdentifier.isEmpty())
            return std::nullopt;
        return state->bundleIdentifier;
    }
    if (ownerBundleIdentifier.isEmpty())
        return std::nullopt;
    return ownerBundleIdentifier;
}

std::optional<ContextAction> spanAction(const Tile& tile, const WidgetTile& widget)
{
    if (!isStoredTile(tile.id))
        return std::nullopt;
    const std::vector<TileSpan> spans = availableWidgetSpans(widget.kind);
    // A single span is no choice, so a dock on the left or right edge never gets this submenu.
    if (spans.size() < 2)
        return std::nullopt;
    const QString tileID = tile.id;
    QList<ContextAction> entries;
    // The last argument is true only for the widget's present span: with one, two and three on
    // offer and a widget at two, only the second entry has it.
    for (TileSpan span : spans)
        entries << ContextAction::makeAction(spanTitle(span), [tileID, span] { setWidgetSpan(tileID, span); }, {}, span == widget.span);
    return ContextAction::makeSubmenu(localized("Span"), entries);
}

// `title` is used only for a tile that is not stored. That one is removed by its kind and owner, a
// stored one by its tile identifier.
ContextAction removeWidgetAction(const Tile& tile, const WidgetTile& widget, const QString& title)
{
    const QString tileID = tile.id;
    if (isStoredTile(tileID))
        return ContextAction::makeAction(localized("Remove from Dock"), [tileID] { removeFromDock(tileID); });
    const WidgetKind kind = widget.kind;
    const QString owner = widget.ownerBundleIdentifier;
    return ContextAction::makeAction(title, [kind, owner] { TileStore::shared().removeWidgetPlacement(kind, owner); });
}

QList<ContextAction> widgetActions(const Tile& tile, const WidgetTile& widget)
{
    const std::optional<ContextAction> span = spanAction(tile, widget);
    TileWidgetData& data = TileWidgetData::shared();
    const auto divider = [] { return ContextAction::makeDivider(); };
    QList<ContextAction> list;
    QString removalTitle = localized("Remove Widget");

    // Each case must leave the list either empty or ending with a divider, because the removal
    // entry is appended straight after the switch.
    switch (widget.kind.kindCase()) {
    case WidgetKind::Case::calendar:
        if (const std::optional<QUrl> join = data.nextEventQuickJoinURL()) {
            // The link is fixed when the menu is built; the workspace service is looked up only
            // when the entry is chosen.
            const QUrl url = *join;
            list << action("Quick Join", [url] {
                if (auto workspace = Platform::find<Workspace>())
                    workspace->openURL(url);
            });
        }
        appendSpan(list, span, true);
        // Separates whatever came before. Without a join link and a span the list is still empty,
        // and the refresh entry comes first with no divider above it.
        appendDividerIfNeeded(list);
        list << action("Refresh Calendar", [] { TileWidgetData::shared().refreshCalendar(); }) << divider();
        appendOpenApp(list, "Open Calendar", QStringLiteral("com.apple.iCal"));
        break;
    case WidgetKind::Case::calendarDate:
        appendOpenApp(list, "Open Calendar", QStringLiteral("com.apple.iCal"));
        break;
    case WidgetKind::Case::reminders:
        if (std::optional<ContextAction> complete = completeRemindersAction())
            list << *complete;
        appendSpan(list, span, true);
        appendDividerIfNeeded(list);
        list << action("Refresh Reminders", [] { TileWidgetData::shared().refreshReminders(); }) << divider();
        appendOpenApp(list, "Open Reminders", QStringLiteral("com.apple.reminders"));
        break;
    case WidgetKind::Case::batteries:
        list << action("Refresh Batteries", [] { TileWidgetData::shared().refreshBatteries(); });
        // A plain divider is enough here, since the refresh entry always precedes it.
        if (span)
            list << divider() << *span;
        // Offered only where there are settings to open.
        list << divider();
        if (TileActions::shared().canOpenBatterySettings())
            list << action("Open Battery Settings", [] { TileActions::shared().openBatterySettings(); }) << divider();
        break;
    case WidgetKind::Case::systemStatus:
        list << action("Refresh Status", [] { TileWidgetData::shared().refreshSystemStatus(); });
        if (span)
            list << divider() << *span;
        list << divider();
        appendOpenApp(list, "Open Activity Monitor", QStringLiteral("com.apple.ActivityMonitor"));
        break;
    case WidgetKind::Case::nowPlaying:
        list << nowPlayingActions(widget);
        if (span)
            list << divider() << *span;
        list << divider();
        // Shows only on a tile that is not stored; `removeWidgetAction` gives a stored one its own
        // title.
        removalTitle = localized("Remove Stack");
        break;
    case WidgetKind::Case::weather:
        list << action("Refresh Weather", [] { TileWidgetData::shared().refreshWeather(); });
        if (span)
            list << divider() << *span;
        list << divider() << action("Open Weather", [] { TileActions::shared().openWeatherApp(); }) << divider();
        break;
    case WidgetKind::Case::search:
        if (span)
            list << *span << divider();
        list << action("Open Google", [] { TileActions::shared().openSearchHomePage(); }) << divider();
        break;
    case WidgetKind::Case::external:
        if (span)
            list << *span << divider();
        break;
    }
    list << removeWidgetAction(tile, widget, removalTitle);
    return list;
}

} // namespace palvo::TileMenus
