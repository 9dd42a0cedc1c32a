// Tiles the active theme adds to the dock: spacers, dividers and widgets placed next to
// tiles the dock already has. They are never stored; the dock window applies them to
// the list it is about to show.
#include "dock_model/TileStore.h"

#include "dock_model/TileIdentifiers.h"
#include "dock_model/WidgetKindInfo.h"
#include "dock_model/WidgetRegistration.h"
#include "themes/ThemeManager.h"

namespace palvo {

QList<Tile> TileStore::applyThemeInsertions(const QList<Tile>& tiles) const
{
    const std::shared_ptr<const ThemeManifest> theme = ThemeManager::shared().activeTheme();
    if (!theme || !theme->layout || !theme->layout->insertions || tiles.isEmpty())
        return tiles;
    const std::vector<ThemeLayoutInsertion>& insertions = *theme->layout->insertions;
    QList<Tile> result = tiles;
    // Anchors are looked up in the list as it grows, so an insertion may name an earlier
    // one; every insertion counts for the ids, skipped ones too.
    for (std::size_t position = 0; position < insertions.size(); ++position) {
        const ThemeLayoutInsertion& insertion = insertions[position];
        std::optional<TileContent> content = tileContentForThemeInsertion(insertion);
        if (!content)
            continue;
        const std::optional<QString>& anchor = insertion.after ? insertion.after : insertion.before;
        if (!anchor)
            continue;
        const std::optional<qsizetype> index = indexOfTile(result, *anchor);
        if (!index)
            continue;
        result.insert(insertion.after ? *index + 1 : *index,
            Tile { QStringLiteral("theme:insert:") + QString::number(position) + QLatin1Char(':') + insertion.kind, std::move(*content) });
    }
    return result;
}

std::optional<TileContent> TileStore::tileContentForThemeInsertion(const ThemeLayoutInsertion& insertion)
{
    if (insertion.kind == QLatin1StringView("spacer"))
        return TileContent::spacer();
    if (insertion.kind == QLatin1StringView("flexibleSpacer"))
        return TileContent::flexibleSpacer();
    if (insertion.kind == QLatin1StringView("divider"))
        return TileContent::divider();
    const std::optional<WidgetKind> kind = widgetKindFromRawValue(insertion.kind);
    if (!kind)
        return std::nullopt;
    for (const WidgetRegistration& registration : WidgetRegistration::allRegistrations()) {
        if (registration.kind != *kind)
            continue;
        const std::optional<TileSpan> span = insertion.span ? tileSpanFromRawValue(*insertion.span) : std::nullopt;
        return TileContent(WidgetTile { joinedID({ registration.ownerBundleIdentifier, u":", widgetKindRawValue(*kind) }), widgetKindTitle(*kind), *kind,
            registration.ownerBundleIdentifier, span.value_or(registration.defaultSpan) });
    }
    return std::nullopt;
}

std::optional<qsizetype> TileStore::indexOfTile(const QList<Tile>& tiles, const QString& key)
{
    for (qsizetype i = 0; i < tiles.size(); ++i)
        if (tiles[i].id == key)
            return i;
    for (qsizetype i = 0; i < tiles.size(); ++i)
        if (const AppTile* app = tiles[i].content.app(); app && app->bundleIdentifier == key)
            return i;
    return std::nullopt;
}

} // namespace palvo
