/*
 * Settles which screen edge the dock stands on and holds the non-template parts of enumeration
 * decoding. Strict decoding ends in the throwing function here when a text names no case; the
 * folder view mode has its own decoder, which falls back instead of failing.
 */
#include "settings_store/model/StoredEnumerations.h"

#include "foundation/Json.h"

namespace palvo {

ResolvedDockWindowPosition resolveDockWindowPosition(DockWindowPosition position, DockSettingsOrientation systemDock)
{
    switch (position) {
    case DockWindowPosition::left: return ResolvedDockWindowPosition::left;
    case DockWindowPosition::right: return ResolvedDockWindowPosition::right;
    case DockWindowPosition::bottom: return ResolvedDockWindowPosition::bottom;
    // Leaves the decision to the system Dock's edge below: `system` with a Dock on the left gives
    // `left`.
    case DockWindowPosition::system: break;
    }
    switch (systemDock) {
    case DockSettingsOrientation::left: return ResolvedDockWindowPosition::left;
    case DockSettingsOrientation::right: return ResolvedDockWindowPosition::right;
    case DockSettingsOrientation::bottom: break;
    }
    return ResolvedDockWindowPosition::bottom;
}

void throwUnknownRawValue(const char* typeName, const QString& raw, const QString& path)
{
    // Both arguments are replaced in one pass, so a raw text that itself contains "%1" appears
    // unchanged in the message.
    throw JsonError(path, QStringLiteral("Cannot initialize %1 from invalid String value %2").arg(QLatin1StringView(typeName), raw));
}

namespace json {

// The path is unnamed because nothing here throws. Matching is case-sensitive, so "List" gives
// `grid`.
FolderTileContentViewMode decodeFolderTileContentViewMode(const QJsonValue& value, const QString&)
{
    if (!value.isString())
        return FolderTileContentViewMode::grid;
    const QString raw = value.toString();
    if (raw == QLatin1StringView("list"))
        return FolderTileContentViewMode::list;
    if (raw == QLatin1StringView("inline"))
        return FolderTileContentViewMode::inline_;
    if (raw == QLatin1StringView("fan"))
        return FolderTileContentViewMode::fan;
    return FolderTileContentViewMode::grid;
}

} // namespace json

} // namespace palvo
