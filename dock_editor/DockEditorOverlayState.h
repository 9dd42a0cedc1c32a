#pragma once

#include "dock_editor/DockEditorGallery.h"
#include "foundation/Geometry.h"
#include "foundation/Published.h"

#include <QHash>
#include <QString>

#include <optional>

namespace palvo {

// What the editor overlay's gallery shows, shared by its views: how far the dock window
// reaches into the overlay, the search text and the selection. Kept for the life of the
// overlay's controller, never stored. Main thread only.
class DockEditorOverlayState {
public:
    // The part of the dock window inside the overlay (top-left origin); zero when none.
    Published<Rect> dockFrame { Rect::zero() };
    Published<QString> searchText;
    Published<DockEditorGalleryCategory> selectedCategory { DockEditorGalleryCategory::all };
    Published<std::optional<QString>> selectedItemID;
    Published<QHash<QString, TileSpan>> selectedSpansByItemID;

    // Keeps the selection inside the list: none for an empty list; a selection naming an
    // item of the list stays; anything else selects the first item.
    void ensureSelection(const std::vector<DockEditorGalleryItem>& items);
};

} // namespace palvo
