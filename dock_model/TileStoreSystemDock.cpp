// The mirror of the system Dock's own items: its application side names stored
// applications, its folder side is what stored trailing folders refer to.
#include "dock_model/TileStore.h"

#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "settings_store/DockSettingsService.h"

#include <cmath>

namespace palvo {

namespace {

// Both names serve twice: as the key of the entry list in the preferences and as the start of the
// ids systemDockEntryID derives.
const QString kPersistentApps = QStringLiteral("persistent-apps");
const QString kPersistentOthers = QStringLiteral("persistent-others");

// The dictionary's string, or none for a missing value or one of another type.
std::optional<QString> stringValue(const PlistValue& dictionary, const char* key) { return dictionary.value(QLatin1StringView(key)).asString(); }

// An empty dictionary takes the place of missing or mistyped data, so callers can look up keys
// without checking first.
PlistValue tileData(const PlistValue& entry)
{
    PlistValue data = entry.value(QStringLiteral("tile-data"));
    return data.isDictionary() ? data : PlistValue(PlistValue::Dictionary {});
}

std::optional<QString> urlString(const PlistValue& data) { return data.value(QStringLiteral("file-data")).value(QStringLiteral("_CFURLString")).asString(); }

// The number's integer value (a fraction cut off); none for anything but a number, and
// for a real with no 64-bit integer value (NaN, infinities, 2^63 and beyond).
std::optional<qint64> integerValue(const PlistValue& value)
{
    if (const auto integer = value.asInteger())
        return integer;
    // 2^63 is exact as a double, but the largest 64-bit integer is not, so the upper bound is
    // strict while -2^63 itself is allowed. Casting a value outside this range would be undefined
    // behaviour.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (const auto real = value.asReal(); real && std::isfinite(*real) && *real >= -limit && *real < limit)
        return static_cast<qint64>(*real);
    return std::nullopt;
}

// Returns a reference: either to the static empty array or into `preferences`, which the caller
// must keep alive while using the list.
const PlistValue::Array& entries(const PlistValue::Dictionary& preferences, const QString& key)
{
    static const PlistValue::Array none;
    const auto it = preferences.find(key);
    return it == preferences.end() ? none : it->second.array();
}

// Tiles of one side's entries, entries that give none left out; positions count every entry.
QList<Tile> sideTiles(const PlistValue::Array& list, const QString& listKey)
{
    QList<Tile> tiles;
    tiles.reserve(static_cast<qsizetype>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i)
        if (auto tile = TileStore::systemDockTile(list[i], listKey, static_cast<int>(i)))
            tiles.append(std::move(*tile));
    return tiles;
}

} // namespace

// Replaces the mirror of the system Dock and then rebuilds the tiles, whether or not the read
// succeeded. The result tells whether it did. With `importing` set, a successful read also feeds
// the stored items of the dock.
bool TileStore::loadSystemDockTiles(bool importing)
{
    const std::optional<PlistValue::Dictionary> preferences = DockSettingsService::readSystemDockPreferences();
    if (!preferences) {
        // Nothing is imported from a system Dock that could not be read.
        dockPinnedTilesByBundleIdentifier_.clear();
        systemOtherTilesByID_.clear();
        pinnedTiles_.clear();
        systemOtherTiles_.clear();
        refreshPinnedTiles();
    } else {
        const QList<Tile> appSide = sideTiles(entries(*preferences, kPersistentApps), kPersistentApps);
        QHash<QString, Tile> byBundle;
        // The first tile of a bundle identifier wins; spacers and folders on this side have none
        // and are passed over.
        for (const Tile& tile : appSide)
            if (const AppTile* app = tile.content.app(); app && !byBundle.contains(app->bundleIdentifier))
                byBundle.insert(app->bundleIdentifier, tile);
        // In place before the import and the pinned refresh run, so neither meets the names of the
        // previous load.
        dockPinnedTilesByBundleIdentifier_ = std::move(byBundle);
        if (importing)
            importSystemDockPinnedItems(appSide);
        pruneFolderAppWidgetDisplays();
        refreshPinnedTiles();

        // The folder side has to be filled before refreshTrailingTiles at the end, since stored
        // trailing folders refer to it.
        systemOtherTiles_ = sideTiles(entries(*preferences, kPersistentOthers), kPersistentOthers);
        QHash<QString, Tile> byID;
        for (const Tile& tile : systemOtherTiles_)
            if (!byID.contains(tile.id))
                byID.insert(tile.id, tile);
        systemOtherTilesByID_ = std::move(byID);
        if (importing)
            refreshTrailingPreferencesIfNeeded();
    }
    refreshTrailingTiles();
    rebuildTiles();
    return preferences.has_value();
}

// Prefers the entry's GUID, which does not depend on where the entry stands. Without one the id is
// built from list, position and contents, so moving the entry changes it: a file-tile at position
// 2 of persistent-apps with identifier com.example.app, no URL and label A:B gives
// persistent-apps:2:file-tile:com.example.app:A_B.
QString TileStore::systemDockEntryID(const PlistValue& entry, const QString& listKey, int position)
{
    const PlistValue guid = entry.value(QStringLiteral("GUID"));
    if (const auto integer = guid.asInteger())
        return QString::number(*integer);
    // Seventeen significant digits are enough to keep any two different doubles apart in text.
    if (const auto real = guid.asReal())
        return QString::number(*real, 'g', 17);

    const PlistValue data = tileData(entry);
    QStringList parts;
    parts.append(stringValue(entry, "tile-type").value_or(QStringLiteral("unknown")));
    for (const std::optional<QString>& part : { stringValue(data, "bundle-identifier"), urlString(data), stringValue(data, "file-label") })
        if (part)
            parts.append(*part);
    // Colons inside a part are replaced, so in the finished id they occur only as separators.
    for (QString& part : parts)
        part.replace(QLatin1Char(':'), QLatin1Char('_'));
    return listKey + QLatin1Char(':') + QString::number(position) + QLatin1Char(':') + parts.join(QLatin1Char(':'));
}

// Turns one entry into a tile, or none for a missing or unknown type and for a directory without a
// usable URL. The caller's position matters only for derived ids.
std::optional<Tile> TileStore::systemDockTile(const PlistValue& entry, const QString& listKey, int position)
{
    const std::optional<QString> type = stringValue(entry, "tile-type");
    if (!type)
        return std::nullopt;
    const PlistValue data = tileData(entry);
    if (*type == QLatin1StringView("file-tile")) {
        // Every file entry is an application tile, whatever the file is.
        QString bundleIdentifier;
        // An identifier that is present is used as it stands, even if empty. Only a missing one is
        // looked up from the bundle at the file's URL, and it stays empty when that finds nothing.
        if (auto identifier = stringValue(data, "bundle-identifier")) {
            bundleIdentifier = *identifier;
        } else if (const auto url = urlString(data); url && !url->isEmpty()) {
            bundleIdentifier = Platform::get<Workspace>().bundleIdentifierForBundle(QUrl(*url)).value_or(QString());
        }
        return Tile { systemDockEntryID(entry, listKey, position),
            AppTile { bundleIdentifier, stringValue(data, "file-label").value_or(QStringLiteral("Unknown")), std::nullopt } };
    }
    if (*type == QLatin1StringView("directory-tile")) {
        const auto text = urlString(data);
        if (!text || text->isEmpty())
            return std::nullopt;
        const QUrl url(*text);
        if (!url.isValid())
            return std::nullopt;
        // A missing or non-numeric value compares unequal to the number, so the tile then falls
        // back to showing contents, and in the same way to a grid below. A real 1.9 is cut to 1
        // and counts as folder.
        const bool showsFolder = integerValue(data.value(QStringLiteral("displayas"))) == 1;
        const bool showsList = integerValue(data.value(QStringLiteral("showas"))) == 3;
        return Tile { systemDockEntryID(entry, listKey, position),
            FolderTile { url, stringValue(data, "file-label").value_or(QStringLiteral("Folder")),
                showsFolder ? FolderTileDisplayMode::folder : FolderTileDisplayMode::contents,
                showsList ? FolderTileContentViewMode::list : FolderTileContentViewMode::grid, FolderTileSortMode::dateAdded } };
    }
    // Both widths of spacer become the same tile; the difference is kept only in a derived id.
    if (*type == QLatin1StringView("spacer-tile") || *type == QLatin1StringView("small-spacer-tile"))
        return Tile { systemDockEntryID(entry, listKey, position), TileContent::spacer() };
    return std::nullopt;
}

} // namespace palvo
