/*
 * Re-anchors the gallery's selection to a given item list, writing the published value only when
 * the list is empty or the selected id is not in it.
 */
#include "dock_editor/DockEditorOverlayState.h"

#include <algorithm>

namespace palvo {

void DockEditorOverlayState::ensureSelection(const std::vector<DockEditorGalleryItem>& items)
{
    if (items.empty()) {
        selectedItemID.set(std::nullopt);
        return;
    }
    const std::optional<QString>& selected = selectedItemID.get();
    if (selected && std::any_of(items.begin(), items.end(), [&](const DockEditorGalleryItem& item) { return item.id() == *selected; }))
        return;
    selectedItemID.set(items.front().id());
}

} // namespace palvo
