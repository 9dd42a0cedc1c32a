/*
 * Derives values from a tile's fields on each call, storing nothing back: a widget's usable span
 * and a folder's application identifiers.
 */
#include "dock_model/Tile.h"

#include "dock_model/WidgetKindInfo.h"

namespace palvo {

TileSpan WidgetTile::resolvedSpan() const { return resolveSpan(span, widgetKindSupportedSpans(kind)); }

QStringList AppFolderTile::appBundleIdentifiers() const
{
    QStringList identifiers;
    identifiers.reserve(apps.size());
    for (const AppTile& app : apps)
        identifiers.append(app.bundleIdentifier);
    return identifiers;
}

} // namespace palvo
