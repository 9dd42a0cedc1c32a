// Application folders: pinned items that hold several applications in one tile.
#include "dock_model/TileStore.h"

#include "folders/AppFolderNamingService.h"
#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "platform/Alerts.h"
#include "platform/OperatingSystem.h"
#include "platform/Platform.h"
#include "settings_store/PalvoPreferences.h"

namespace palvo {

namespace {

// Stands in for an absent or blank name. It is also written into stored items, and
// applySuggestedFolderName reads an absent name as this one.
const QString kFolderName = QStringLiteral("Folder");

// The folder item as written back by the folder operations: its id, name and modes with
// the absent ones made explicit, the given members, and nothing of the other kinds.
PinnedTileItem normalizedFolderItem(const PinnedTileItem& folder, QStringList members, std::optional<QString> name = std::nullopt)
{
    // Starting from an empty item instead of a copy is what drops the fields of other kinds.
    // Keeping the id matters, because tile IDs and the set of expanded folders refer to it.
    PinnedTileItem item;
    item.id = folder.id;
    item.kind = PinnedTileItemKind::appFolder;
    item.folderDisplayName = name ? std::move(*name) : folder.folderDisplayName.value_or(kFolderName);
    item.folderBundleIdentifiers = std::move(members);
    item.appFolderDisplayMode = folder.appFolderDisplayMode.value_or(AppFolderTileDisplayMode::grid);
    item.folderContentViewMode = folder.folderContentViewMode.value_or(FolderTileContentViewMode::grid);
    return item;
}

// Keeps the order of the members that stay, since that order is stored with the folder.
QStringList membersWithout(const QStringList& members, const QSet<QString>& removed)
{
    QStringList remaining;
    for (const QString& member : members)
        if (!removed.contains(member))
            remaining.append(member);
    return remaining;
}

} // namespace

// Turns a tile ID into an index into the stored items, and gives nothing when the tile is unknown
// or not an application folder. The index holds only until the list changes.
std::optional<std::size_t> TileStore::appFolderIndex(const QString& tileID) const
{
    const auto index = pinnedItemIndex(tileID);
    if (!index || preferences_->pinnedItems()[*index].kind != PinnedTileItemKind::appFolder)
        return std::nullopt;
    return index;
}

// Takes the bare item id, without the pinned: prefix of tile IDs. An id that is not in the set
// does no harm, as erasing it changes nothing.
void TileStore::removeFromExpandedInlineAppFolders(const QString& folderIdentifier)
{
    std::set<QString> expanded = expandedInlineAppFolderIDs_;
    expanded.erase(folderIdentifier);
    setExpandedInlineAppFolderIDs(std::move(expanded));
}

// ---- Taking applications out of the pinned items ----

QStringList TileStore::cleanedFolderBundleIdentifiers(const QStringList& bundleIdentifiers)
{
    // The first occurrence of an identifier decides its place, so A, an empty string, A, B becomes
    // A, B. The file manager's own identifier is left out as well.
    QStringList cleaned;
    for (const QString& identifier : bundleIdentifiers)
        if (!identifier.isEmpty() && identifier != QLatin1StringView(kFinderBundleIdentifier) && !cleaned.contains(identifier))
            cleaned.append(identifier);
    return cleaned;
}

// Returns what is left of one item, or nothing when it goes away. An item named by tileID is
// dropped whatever its kind, which lets groupApps put a folder in its place.
std::optional<PinnedTileItem> TileStore::pinnedItemRemovingApps(const PinnedTileItem& item, const QSet<QString>& bundleIdentifiers,
    const std::optional<QString>& tileID)
{
    if (tileID && *tileID == QStringLiteral("pinned:") + item.id)
        return std::nullopt;
    switch (item.kind) {
    case PinnedTileItemKind::app:
        if (item.bundleIdentifier && bundleIdentifiers.contains(*item.bundleIdentifier))
            return std::nullopt;
        return item;
    case PinnedTileItemKind::appFolder: {
        QStringList remaining = membersWithout(item.folderBundleIdentifiers, bundleIdentifiers);
        // An untouched folder is returned as stored, with absent modes still absent. A folder that
        // had no members also ends here and is kept, because both sizes are zero.
        if (remaining.size() == item.folderBundleIdentifiers.size())
            return item;
        removeFromExpandedInlineAppFolders(item.id);
        if (remaining.isEmpty())
            return std::nullopt;
        // A folder of one application dissolves into a plain item: taking B out of a folder of A
        // and B leaves the application A, without the folder's name and modes.
        if (remaining.size() == 1)
            return PinnedTileItem::makeApp(remaining.first());
        return normalizedFolderItem(item, std::move(remaining));
    }
    default:
        return item;
    }
}

// The reduced list is only returned, so the caller has to store it. The set of expanded folders,
// however, is already updated along the way for each folder that loses a member.
std::vector<PinnedTileItem> TileStore::pinnedItemsRemovingApps(const QSet<QString>& bundleIdentifiers, const std::optional<QString>& tileID)
{
    const std::vector<PinnedTileItem>& stored = preferences_->pinnedItems.peek();
    std::vector<PinnedTileItem> items;
    items.reserve(stored.size());
    for (const PinnedTileItem& item : stored)
        if (auto kept = pinnedItemRemovingApps(item, bundleIdentifiers, tileID))
            items.push_back(std::move(*kept));
    return items;
}

// Translates a position in the stored list into one in the reduced list by counting the survivors
// before it. It has to follow the same rules as pinnedItemRemovingApps, or a new folder would land
// in the wrong place.
qsizetype TileStore::remainingPinnedItemCount(qsizetype position, const QSet<QString>& bundleIdentifiers) const
{
    // Counts exactly the items the removal above keeps (a folder without members too),
    // so that the count is a position in the list it leaves.
    const std::vector<PinnedTileItem>& stored = preferences_->pinnedItems.peek();
    // A negative position counts as zero and one past the end as the size, so the loop stays
    // inside the list.
    const std::size_t end = std::min(static_cast<std::size_t>(std::max<qsizetype>(position, 0)), stored.size());
    qsizetype count = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const PinnedTileItem& item = stored[i];
        if (item.kind == PinnedTileItemKind::app) {
            // An application item without an identifier cannot match the removed ones, so it stays
            // and is counted.
            if (!item.bundleIdentifier || !bundleIdentifiers.contains(*item.bundleIdentifier))
                ++count;
        } else if (item.kind == PinnedTileItemKind::appFolder) {
            // A folder reduced to one member still counts as one, because it is replaced by an
            // application item in the same place.
            if (item.folderBundleIdentifiers.isEmpty() || !membersWithout(item.folderBundleIdentifiers, bundleIdentifiers).isEmpty())
                ++count;
        } else {
            ++count;
        }
    }
    return count;
}

// ---- Grouping ----

bool TileStore::groupApps(const QStringList& bundleIdentifiers, const QString& tileID)
{
    // Dropping on a folder adds to it, while dropping on an application creates a folder around
    // both. False means that nothing was stored.
    const auto position = pinnedItemIndex(tileID);
    if (!position)
        return false;
    const PinnedTileItem target = preferences_->pinnedItems.peek()[*position];
    if (target.kind != PinnedTileItemKind::app && target.kind != PinnedTileItemKind::appFolder)
        return false;
    const QStringList cleaned = cleanedFolderBundleIdentifiers(bundleIdentifiers);

    if (target.kind == PinnedTileItemKind::appFolder) {
        QStringList added;
        for (const QString& identifier : cleaned)
            if (!target.folderBundleIdentifiers.contains(identifier))
                added.append(identifier);
        // When all the given applications are members already, nothing is rewritten and their
        // order stays as it is.
        if (added.isEmpty())
            return false;
        // Each new member leaves its old place: its own item, or another folder.
        std::vector<PinnedTileItem> items = pinnedItemsRemovingApps(QSet<QString>(added.begin(), added.end()), std::nullopt);
        // The folder is searched again by its ID because removing items may have shifted it: with
        // A, B and the folder at index 2, adding A leaves the folder at index 1.
        const auto folder = std::find_if(items.begin(), items.end(), [&tileID](const PinnedTileItem& item) { return QStringLiteral("pinned:") + item.id == tileID; });
        if (folder == items.end())
            return false;
        *folder = normalizedFolderItem(*folder, folder->folderBundleIdentifiers + added);
        storePinnedItems(std::move(items));
        return true;
    }

    if (!target.bundleIdentifier)
        return false;
    QStringList others = cleaned;
    // The target may be among the dropped applications. Taking it out here keeps it from appearing
    // twice, and dropping an application only on itself creates no folder.
    others.removeAll(*target.bundleIdentifier);
    if (others.isEmpty())
        return false;
    // The target comes first in the new folder, followed by the dropped applications in their
    // given order.
    const QStringList members = QStringList { *target.bundleIdentifier } + others;
    // Applications the workspace cannot find stay members but do not count for the name.
    QList<AppTile> apps;
    for (const QString& member : members)
        if (auto app = appTileForBundleIdentifier(member))
            apps.append(std::move(*app));
    // The folder gets a usable name at once; a suggested one may replace it later.
    const QString name = AppFolderNamingService::fallbackFolderName(apps);

    PinnedTileItem folder;
    folder.id = makeCustomItemID();
    folder.kind = PinnedTileItemKind::appFolder;
    folder.folderDisplayName = name;
    folder.folderBundleIdentifiers = members;
    folder.appFolderDisplayMode = AppFolderTileDisplayMode::grid;
    folder.folderContentViewMode = FolderTileContentViewMode::grid;

    const QSet<QString> moved(others.begin(), others.end());
    std::vector<PinnedTileItem> items = pinnedItemsRemovingApps(moved, tileID);
    // The folder takes the target's place among the items that stay.
    const qsizetype at = std::min(static_cast<qsizetype>(items.size()), remainingPinnedItemCount(static_cast<qsizetype>(*position), moved));
    // Copied before the folder is moved into the list, as the request below still needs the id.
    const QString folderID = folder.id;
    items.insert(items.begin() + at, std::move(folder));
    storePinnedItems(std::move(items));
    // Comes after storing, because applySuggestedFolderName looks the folder up among the stored
    // items and gives up when it is not there.
    requestSuggestedFolderName(folderID, name, apps);
    return true;
}

void TileStore::requestSuggestedFolderName(const QString& folderID, const QString& firstName, const QList<AppTile>& apps)
{
    // Only applications that the workspace found are counted here, so a folder with two members
    // may still get no suggestion.
    if (apps.size() < 2 || !currentOperatingSystemVersion().isAtLeast(26))
        return;
    // The weak pointer tells the callback whether the store still exists. It has to be checked
    // before anything is reached through the captured this.
    const std::weak_ptr<int> weak = alive_;
    AppFolderNamingService::suggestFolderName(apps, [weak, this, folderID, firstName](std::optional<QString> suggestion) {
        if (weak.lock())
            applySuggestedFolderName(folderID, firstName, suggestion);
    });
}

void TileStore::applySuggestedFolderName(const QString& folderID, const QString& firstName, const std::optional<QString>& suggestedName)
{
    if (!suggestedName)
        return;
    const std::vector<PinnedTileItem>& items = preferences_->pinnedItems.peek();
    const auto folder = std::find_if(items.begin(), items.end(), [&folderID](const PinnedTileItem& item) { return item.id == folderID; });
    // Dissolved, turned into something else, or renamed by the user meanwhile: it stays.
    if (folder == items.end() || folder->kind != PinnedTileItemKind::appFolder || folder->folderDisplayName.value_or(kFolderName) != firstName)
        return;
    // Goes through the usual setter, so a suggestion is normalized like a typed name. The setter
    // expects a tile ID, hence the prefix.
    setAppFolderName(QStringLiteral("pinned:") + folderID, *suggestedName);
}

// ---- Members ----

void TileStore::removeAppFromFolder(const QString& folderTileID, const QString& bundleIdentifier)
{
    const auto index = appFolderIndex(folderTileID);
    if (!index)
        return;
    std::vector<PinnedTileItem> items = preferences_->pinnedItems.peek();
    const PinnedTileItem folder = items[*index];
    QStringList remaining = folder.folderBundleIdentifiers;
    // removeAll returns how many entries it took out; zero means the application was not a member
    // and nothing needs storing.
    if (remaining.removeAll(bundleIdentifier) == 0)
        return;
    // With fewer than two members left the folder ceases to exist, so its id must not remain among
    // the expanded ones.
    if (remaining.size() < 2)
        removeFromExpandedInlineAppFolders(folder.id);
    if (remaining.isEmpty())
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(*index));
    else if (remaining.size() == 1)
        items[*index] = PinnedTileItem::makeApp(remaining.first());
    else
        items[*index] = normalizedFolderItem(folder, std::move(remaining));
    storePinnedItems(std::move(items));
}

// Replaces the folder with its members, in their order and at its place: X, folder of A and B, Y
// becomes X, A, B, Y. A folder without members simply disappears.
void TileStore::ungroupAppFolder(const QString& tileID)
{
    const auto index = appFolderIndex(tileID);
    if (!index)
        return;
    std::vector<PinnedTileItem> items = preferences_->pinnedItems.peek();
    const PinnedTileItem folder = items[*index];
    removeFromExpandedInlineAppFolders(folder.id);
    std::vector<PinnedTileItem> apps;
    for (const QString& member : folder.folderBundleIdentifiers)
        apps.push_back(PinnedTileItem::makeApp(member));
    // erase returns the position after the removed folder, which is where the members belong.
    // Iterators taken before it would no longer be valid.
    const auto at = items.erase(items.begin() + static_cast<std::ptrdiff_t>(*index));
    items.insert(at, apps.begin(), apps.end());
    storePinnedItems(std::move(items));
}

void TileStore::moveAppInFolder(const QString& folderTileID, const QString& bundleIdentifier, qsizetype index)
{
    const auto folderIndex = appFolderIndex(folderTileID);
    if (!folderIndex)
        return;
    std::vector<PinnedTileItem> items = preferences_->pinnedItems.peek();
    const PinnedTileItem folder = items[*folderIndex];
    QStringList members = folder.folderBundleIdentifiers;
    const qsizetype from = members.indexOf(bundleIdentifier);
    if (from < 0)
        return;
    // The index counts positions in the list without the moved application. Moving A to 2 in A, B,
    // C first leaves B, C and then gives B, C, A.
    members.removeAt(from);
    members.insert(clampedPosition(index, members.size()), bundleIdentifier);
    // Putting the application back where it was leaves the list equal, and nothing is stored.
    if (members == folder.folderBundleIdentifiers)
        return;
    items[*folderIndex] = normalizedFolderItem(folder, std::move(members));
    storePinnedItems(std::move(items));
}

// ---- Name and modes ----

QString TileStore::normalizedFolderName(const QString& name)
{
    // The trimming comes before the test for emptiness, so a name made up only of spaces also ends
    // as the default name.
    const QString normalized = text::trimmingWhitespaceAndNewlines(AppFolderNamingService::normalizedName(name));
    return normalized.isEmpty() ? kFolderName : normalized;
}

void TileStore::renameAppFolder(const QString& tileID)
{
    const std::optional<PinnedTileItem> folder = pinnedItemForTileID(tileID);
    if (!folder || folder->kind != PinnedTileItemKind::appFolder)
        return;
    const auto alerts = Platform::find<Alerts>();
    if (!alerts)
        return;
    Alert alert;
    alert.messageText = localized("Rename Folder");
    alert.informativeText = localized("Choose a name for this app folder.");
    alert.style = AlertStyle::informational;
    alert.buttons = QStringList { localized("Rename"), localized("Cancel") };
    alert.textField = AlertTextField { folder->folderDisplayName.value_or(kFolderName), kFolderName, 260, 24 };
    // The answer is awaited before going on. setAppFolderName then looks the folder up afresh, so
    // one that is gone by that time is left alone.
    const AlertAnswer answer = alerts->runModalWithTextField(alert);
    // Buttons are numbered in the order of the list above, so 0 is Rename; any other answer
    // changes nothing.
    if (answer.button == 0)
        setAppFolderName(tileID, answer.text);
}

void TileStore::setAppFolderName(const QString& tileID, const QString& name)
{
    const auto index = appFolderIndex(tileID);
    if (!index)
        return;
    std::vector<PinnedTileItem> items = preferences_->pinnedItems.peek();
    const PinnedTileItem folder = items[*index];
    QString normalized = normalizedFolderName(name);
    // An absent name does not count as equal to the default one, so setting the default name on an
    // unnamed folder writes it out explicitly.
    if (folder.folderDisplayName && *folder.folderDisplayName == normalized)
        return;
    items[*index] = normalizedFolderItem(folder, folder.folderBundleIdentifiers, std::move(normalized));
    storePinnedItems(std::move(items));
}

void TileStore::setAppFolderContentViewMode(const QString& tileID, FolderTileContentViewMode mode)
{
    const auto index = appFolderIndex(tileID);
    if (!index)
        return;
    std::vector<PinnedTileItem> items = preferences_->pinnedItems.peek();
    // A reference into the copied list: only this one field changes, and an absent name or display
    // mode stays absent. It must not be used once the list has been moved into the store.
    PinnedTileItem& folder = items[*index];
    // An absent mode reads as grid, so choosing grid for such a folder stores nothing.
    if (folder.folderContentViewMode.value_or(FolderTileContentViewMode::grid) == mode)
        return;
    // Only the inline mode shows the applications in the dock; it expands on the next click.
    if (mode != FolderTileContentViewMode::inline_)
        removeFromExpandedInlineAppFolders(folder.id);
    folder.folderContentViewMode = mode;
    storePinnedItems(std::move(items));
}

// Unknown tiles and items of other kinds also answer grid, so callers cannot tell them from a
// folder in grid mode.
FolderTileContentViewMode TileStore::appFolderContentViewMode(const QString& tileID) const
{
    const std::optional<PinnedTileItem> folder = pinnedItemForTileID(tileID);
    if (!folder || folder->kind != PinnedTileItemKind::appFolder)
        return FolderTileContentViewMode::grid;
    return folder->folderContentViewMode.value_or(FolderTileContentViewMode::grid);
}

void TileStore::setAppFolderDisplayMode(const QString& tileID, AppFolderTileDisplayMode mode)
{
    const auto index = appFolderIndex(tileID);
    if (!index)
        return;
    std::vector<PinnedTileItem> items = preferences_->pinnedItems.peek();
    PinnedTileItem& folder = items[*index];
    if (folder.appFolderDisplayMode.value_or(AppFolderTileDisplayMode::grid) == mode)
        return;
    // Unlike a change of the content view mode, this leaves the set of expanded folders alone.
    folder.appFolderDisplayMode = mode;
    storePinnedItems(std::move(items));
}

AppFolderTileDisplayMode TileStore::appFolderDisplayMode(const QString& tileID) const
{
    const std::optional<PinnedTileItem> folder = pinnedItemForTileID(tileID);
    if (!folder || folder->kind != PinnedTileItemKind::appFolder)
        return AppFolderTileDisplayMode::grid;
    return folder->appFolderDisplayMode.value_or(AppFolderTileDisplayMode::grid);
}

void TileStore::toggleInlineAppFolder(const QString& folderIdentifier)
{
    std::set<QString> expanded = expandedInlineAppFolderIDs_;
    // erase returns zero when the folder was not expanded, so a single lookup both collapses an
    // open folder and detects a closed one.
    if (!expanded.erase(folderIdentifier))
        expanded.insert(folderIdentifier);
    setExpandedInlineAppFolderIDs(std::move(expanded));
    // Expansion is not part of the stored items and nothing is stored here, so the tiles are
    // rebuilt explicitly.
    rebuildTiles();
}

} // namespace palvo
