#pragma once

#include "dock_editor/DockEditModeService.h"
#include "dock_model/WidgetRegistration.h"
#include "foundation/Shared.h"

#include <QString>

#include <optional>
#include <vector>

namespace palvo {

enum class DockEditorGalleryCategory { all, widgets, utility };

// "all", "widgets", "utility".
QString galleryCategoryRawValue(DockEditorGalleryCategory category);
std::optional<DockEditorGalleryCategory> galleryCategoryFromRawValue(const QString& raw);

// The texts and symbols of palette items, localized.
QString galleryTitle(const DockEditPaletteItem& item);
QString gallerySubtitle(const DockEditPaletteItem& item);
// A system symbol name; a plug-in widget without a symbol of its own shows the puzzle piece.
QString gallerySymbolName(const DockEditPaletteItem& item);
QString widgetKindGallerySubtitle(const WidgetKind& kind);

// One entry of the editor gallery: what dragging it adds, its texts and the widths it
// offers.
struct DockEditorGalleryItem {
    DockEditPaletteItem paletteItem;
    QString title;
    QString subtitle;
    QString iconName;
    DockEditorGalleryCategory category = DockEditorGalleryCategory::utility;
    // Offered as variants, in order; empty for items without a width.
    std::vector<TileSpan> supportedSpans;
    std::optional<TileSpan> defaultSpan;
    // The words a search matches against, lower-cased.
    QString searchIndex;

    // The palette item's identifier.
    QString id() const { return paletteItem.id(); }
    // The width a preview shows for a requested width: none without widths; the
    // requested one when offered; else the default when offered; else the last offered.
    std::optional<TileSpan> resolvedSpan(std::optional<TileSpan> requested) const;

    bool operator==(const DockEditorGalleryItem&) const = default;

    // The gallery, in display order: the palette's widgets, the smart stack, then the
    // launchpad, start menu, spacer, flexible spacer and divider. Made on first use and
    // kept for the life of the process (plug-ins loaded later are not in it).
    static const std::vector<DockEditorGalleryItem>& allItems();
    // The gallery as it would be made now.
    static std::vector<DockEditorGalleryItem> makeAllItems();

    static DockEditorGalleryItem widgetItem(const WidgetRegistration& registration);
    static DockEditorGalleryItem smartStackItem();
    // For the payload-free palette items.
    static DockEditorGalleryItem utilityItem(const DockEditPaletteItem& item);
};

// One draggable width of a gallery item.
struct DockEditorGalleryVariant {
    DockEditorGalleryItem item;
    std::optional<TileSpan> span;

    // The item's id, with ":<tiles>x" when the variant has a span.
    QString id() const;
    // The item's title, with " <tiles>x" when the item offers two widths or more.
    QString displayTitle() const;

    bool operator==(const DockEditorGalleryVariant&) const = default;
};

struct DockEditorGallerySection {
    DockEditorGalleryItem item;
    std::vector<DockEditorGalleryVariant> variants;

    QString id() const { return item.id(); }

    bool operator==(const DockEditorGallerySection&) const = default;
};

// The sections for a search text: the items whose search words hold the trimmed,
// lower-cased text (all of them for an empty one), in gallery order, each with one
// variant per offered width (one without a width when it offers none).
std::vector<DockEditorGallerySection> dockEditorGallerySections(const QString& searchText,
    const std::vector<DockEditorGalleryItem>& items = DockEditorGalleryItem::allItems());

// Holds the gallery made on first use; a fresh world (tests) makes it again.
class DockEditorGalleryCatalog final {
    PALVO_SHARED_INSTANCE(DockEditorGalleryCatalog)

public:
    const std::vector<DockEditorGalleryItem>& items() const { return items_; }

private:
    DockEditorGalleryCatalog();
    std::vector<DockEditorGalleryItem> items_;
};

} // namespace palvo
