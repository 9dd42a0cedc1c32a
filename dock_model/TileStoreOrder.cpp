// Putting the stored items in a new order after a drag, and inserting new ones.
#include "dock_model/TileStore.h"

#include "settings_store/PalvoPreferences.h"

#include <deque>

namespace palvo {

namespace {

// The positions of a list's entries by key, handed out in list order: the n-th request
// for a key gets the n-th entry with that key, and none once they are used up. An order
// that names an id twice thus takes two different entries of that id, never one twice.
class PositionsByKey {
public:
    void add(const QString& key, std::size_t position) { positions_[key].push_back(position); }
    std::optional<std::size_t> take(const QString& key)
    {
        const auto it = positions_.find(key);
        if (it == positions_.end() || it->empty())
            return std::nullopt;
        const std::size_t position = it->front();
        it->pop_front();
        return position;
    }

private:
    QHash<QString, std::deque<std::size_t>> positions_;
};

// Written as a string is written inside a printed list: in double quotes, with quotes,
// backslashes and control characters escaped.
QString quoted(const QString& text)
{
    QString result;
    result.reserve(text.size() + 2);
    result.append(QLatin1Char('"'));
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            result.append(QLatin1StringView("\\\""));
            break;
        case u'\\':
            result.append(QLatin1StringView("\\\\"));
            break;
        case u'\n':
            result.append(QLatin1StringView("\\n"));
            break;
        case u'\r':
            result.append(QLatin1StringView("\\r"));
            break;
        case u'\t':
            result.append(QLatin1StringView("\\t"));
            break;
        case u'\0':
            result.append(QLatin1StringView("\\0"));
            break;
        default:
            result.append(c);
        }
    }
    result.append(QLatin1Char('"'));
    return result;
}

} // namespace

bool TileStore::setPinnedTileOrder(const QStringList& ids)
{
    const qsizetype tileCount = pinnedTiles_.size();
    log().info(QStringLiteral("setPinnedTileOrder called with ids.count=%1 pinnedTiles.count=%2").arg(ids.size()).arg(tileCount));
    if (ids.size() != tileCount) {
        log().error(QStringLiteral("setPinnedTileOrder early return: count mismatch ids=%1 pinnedTiles=%2").arg(ids.size()).arg(tileCount));
        return false;
    }

    PositionsByKey tilePositions;
    for (qsizetype i = 0; i < tileCount; ++i)
        tilePositions.add(pinnedTiles_[i].id, static_cast<std::size_t>(i));
    QList<Tile> reorderedTiles;
    reorderedTiles.reserve(tileCount);
    for (const QString& id : ids)
        if (const auto position = tilePositions.take(id))
            reorderedTiles.append(pinnedTiles_[static_cast<qsizetype>(*position)]);
    if (reorderedTiles.size() != tileCount) {
        log().error(QStringLiteral("setPinnedTileOrder: reorderedTiles count mismatch: %1 vs %2").arg(reorderedTiles.size()).arg(tileCount));
        return false;
    }

    // The items of the given tiles, in the order of the ids.
    const std::vector<PinnedTileItem>& stored = preferences_->pinnedItems.peek();
    PositionsByKey itemPositions;
    for (std::size_t i = 0; i < stored.size(); ++i)
        itemPositions.add(QStringLiteral("pinned:") + stored[i].id, i);
    std::vector<std::size_t> reordered;
    reordered.reserve(stored.size());
    std::vector<bool> taken(stored.size(), false);
    for (const QString& id : ids) {
        if (const auto position = itemPositions.take(id)) {
            reordered.push_back(*position);
            taken[*position] = true;
        }
    }
    log().info(QStringLiteral("setPinnedTileOrder: applying reorder, reorderedItems count=%1").arg(reordered.size()));

    // The items without a tile in the order (a hidden or missing application, an
    // incomplete widget) stay stored: each follows the stored item it followed before,
    // and those in front of every item with a tile stay in front.
    std::vector<std::size_t> leading;
    std::vector<std::vector<std::size_t>> followers(stored.size());
    std::optional<std::size_t> anchor;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (taken[i])
            anchor = i;
        else if (anchor)
            followers[*anchor].push_back(i);
        else
            leading.push_back(i);
    }
    std::vector<PinnedTileItem> items;
    items.reserve(stored.size());
    for (std::size_t i : leading)
        items.push_back(stored[i]);
    for (std::size_t i : reordered) {
        items.push_back(stored[i]);
        for (std::size_t follower : followers[i])
            items.push_back(stored[follower]);
    }

    pinnedTiles_ = std::move(reorderedTiles);
    preferences_->pinnedItems.set(std::move(items));
    rebuildTiles();
    return true;
}

bool TileStore::setTrailingTileOrder(const QStringList& ids)
{
    if (ids.size() != trailingTiles_.size())
        return false;
    const std::vector<TrailingTileItem>& stored = preferences_->trailingItems.peek();
    PositionsByKey positions;
    for (std::size_t i = 0; i < stored.size(); ++i)
        positions.add(QStringLiteral("trailing:") + stored[i].id, i);
    // Ids without an item (the Trash shown by default when none is stored) are skipped.
    std::vector<TrailingTileItem> items;
    items.reserve(stored.size());
    for (const QString& id : ids)
        if (const auto position = positions.take(id))
            items.push_back(stored[*position]);
    // An order that would leave a stored item out changes nothing.
    if (items.size() != stored.size())
        return false;
    storeTrailingItems(std::move(items));
    return true;
}

bool TileStore::pinAppAtIndex(const QString& bundleIdentifier, qsizetype index)
{
    if (bundleIdentifier.isEmpty())
        return false;
    if (preferences_->isAppHidden(bundleIdentifier)) {
        preferences_->setAppHidden(bundleIdentifier, false);
        // The application's item may be stored already: its tile is wanted now, not when
        // the hidden list's observation runs next.
        refreshPinnedTiles();
    }
    // Out of the first folder that holds it; other folders keep it.
    std::optional<QString> folderTileID;
    for (const PinnedTileItem& item : preferences_->pinnedItems.peek()) {
        if (item.kind == PinnedTileItemKind::appFolder && item.folderBundleIdentifiers.contains(bundleIdentifier)) {
            folderTileID = QStringLiteral("pinned:") + item.id;
            break;
        }
    }
    if (folderTileID)
        removeAppFromFolder(*folderTileID, bundleIdentifier);
    if (!isAppPinned(bundleIdentifier) && !setAppPinned(bundleIdentifier, true))
        return false;

    const auto tile = std::find_if(pinnedTiles_.cbegin(), pinnedTiles_.cend(), [&bundleIdentifier](const Tile& t) {
        const AppTile* app = t.content.app();
        return app && app->bundleIdentifier == bundleIdentifier;
    });
    if (tile == pinnedTiles_.cend())
        return false;
    const QString tileID = tile->id;
    QStringList ids;
    ids.reserve(pinnedTiles_.size());
    for (const Tile& t : pinnedTiles_)
        ids.append(t.id);
    // Every tile of that id moves, together, so the order stays complete when the
    // application is stored twice.
    const qsizetype repeats = ids.removeAll(tileID);
    const qsizetype position = clampedPosition(index, ids.size());
    for (qsizetype i = 0; i < repeats; ++i)
        ids.insert(position, tileID);
    return setPinnedTileOrder(ids);
}

void TileStore::insertPinnedItem(const PinnedTileItem& item, qsizetype index)
{
    std::vector<PinnedTileItem> items = preferences_->pinnedItems.peek();
    items.insert(items.begin() + clampedPosition(index, static_cast<qsizetype>(items.size())), item);
    storePinnedItems(std::move(items));
}

void TileStore::insertTrailingItem(const TrailingTileItem& item, qsizetype index)
{
    logTrailingItems(QStringLiteral("Before insertTrailingItem"));
    std::vector<TrailingTileItem> items = preferences_->trailingItems.peek();
    items.insert(items.begin() + clampedPosition(index, static_cast<qsizetype>(items.size())), item);
    preferences_->trailingItems.set(std::move(items));
    logTrailingItems(QStringLiteral("After insertTrailingItem"));
    refreshTrailingTiles();
    rebuildTiles();
}

void TileStore::logTrailingItems(const QString& label) const
{
    QStringList texts;
    for (const TrailingTileItem& item : preferences_->trailingItems.peek())
        texts.append(quoted(trailingItemDescription(item)));
    diagnostic(label + QStringLiteral(": [") + texts.join(QStringLiteral(", ")) + QLatin1Char(']'));
}

QString TileStore::trailingItemDescription(const TrailingTileItem& item)
{
    switch (item.kind) {
    case TrailingTileItemKind::folder:
        if (item.sourceTileID)
            return QStringLiteral("folder(system:") + *item.sourceTileID + QLatin1Char(')');
        if (item.folderURL)
            return QStringLiteral("folder(custom:") + item.folderURL->path() + QLatin1Char(')');
        return QStringLiteral("folder(unknown)");
    case TrailingTileItemKind::trash:
        return QStringLiteral("trash");
    case TrailingTileItemKind::widget:
        return QStringLiteral("widget(") + item.widgetOwnerBundleIdentifier.value_or(QStringLiteral("unknown")) + QLatin1Char(')');
    case TrailingTileItemKind::smartStack:
        return QStringLiteral("smartStack");
    case TrailingTileItemKind::spacer:
        return QStringLiteral("spacer");
    case TrailingTileItemKind::flexibleSpacer:
        return QStringLiteral("flexibleSpacer");
    case TrailingTileItemKind::divider:
        return QStringLiteral("divider");
    }
    return QString();
}

} // namespace palvo
