#pragma once

#include "dock_editor/DockEditModeService.h"
#include "dock_model/Tile.h"
#include "settings_store/model/PinnedTileItem.h"
#include "settings_store/model/TrailingTileItem.h"

#include <optional>

namespace palvo {

// What a palette item becomes in the dock: the tile shown where a palette drag would
// land, and the stored item a drop makes of it.

// The width a dropped widget takes: the requested width when the kind supports it; else
// the catalogue's default for that owner and kind when supported; else the kind's last
// supported width; one when it supports none.
TileSpan paletteWidgetSpan(const QString& ownerBundleIdentifier, const WidgetKind& kind, std::optional<TileSpan> requested);

// The preview tile of a palette drag ("editor-preview:<item>"; a widget's is
// "editor-preview:widget"). A flexible spacer previews as a plain spacer. Never stored.
Tile paletteDragPreviewTile(const DockEditPaletteDrag& drag);

// A new pinned item (a fresh "custom:" id) for any palette item.
PinnedTileItem palettePinnedItem(const DockEditPaletteItem& item, std::optional<TileSpan> requested);
// A new trailing item (a fresh "custom:" id); none for the launchpad and the start menu,
// which live in the pinned section only.
std::optional<TrailingTileItem> paletteTrailingItem(const DockEditPaletteItem& item, std::optional<TileSpan> requested);

} // namespace palvo
