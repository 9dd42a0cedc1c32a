/*
 * Turns a palette item into the tile previewed during a drag and into the item a drop stores in
 * the pinned or the trailing section. The three conversions switch over the same item cases and
 * take a widget's width from one shared rule, so a widget previews at the width its stored item
 * gets, provided both are given the same requested span.
 */
#include "dock_editor/DockEditorPalette.h"

#include "dock_model/WidgetKindInfo.h"
#include "dock_model/WidgetRegistration.h"

#include <algorithm>

namespace palvo {

TileSpan paletteWidgetSpan(const QString& ownerBundleIdentifier, const WidgetKind& kind, std::optional<TileSpan> requested)
{
    const std::vector<TileSpan> supported = widgetKindSupportedSpans(kind);
    auto isSupported = [&supported](TileSpan span) { return std::find(supported.begin(), supported.end(), span) != supported.end(); };
    // An unsupported request is not an error; it falls through to the catalogue, just as no
    // request does.
    if (requested && isSupported(*requested))
        return *requested;
    for (const WidgetRegistration& registration : WidgetRegistration::allRegistrations()) {
        if (registration.ownerBundleIdentifier != ownerBundleIdentifier || !(registration.kind == kind))
            continue;
        if (isSupported(registration.defaultSpan))
            return registration.defaultSpan;
        // The first registration with this owner and kind decides. If its default is unsupported,
        // later duplicates are not tried and the kind's own list answers: with only one supported,
        // a request for three and a default of three give one.
        break;
    }
    // The check for an empty list must come first, since back() on an empty vector is undefined.
    return supported.empty() ? TileSpan::one : supported.back();
}

Tile paletteDragPreviewTile(const DockEditPaletteDrag& drag)
{
    const DockEditPaletteItem& item = drag.item;
    switch (item.itemCase()) {
    case DockEditPaletteItem::Case::launchpad: {
        // The id is fixed, so repeated drags of this item give the same tile id, and the tile and
        // its content share it.
        const QString id = QStringLiteral("editor-preview:launchpad");
        return { id, LaunchpadTile { id, QStringLiteral("Launchpad") } };
    }
    case DockEditPaletteItem::Case::startMenu: {
        const QString id = QStringLiteral("editor-preview:start-menu");
        return { id, StartMenuTile { id, QStringLiteral("Start") } };
    }
    case DockEditPaletteItem::Case::spacer:
        return { QStringLiteral("editor-preview:spacer"), TileContent::spacer() };
    case DockEditPaletteItem::Case::flexibleSpacer:
        return { QStringLiteral("editor-preview:flexible-spacer"), TileContent::spacer() };
    case DockEditPaletteItem::Case::divider:
        return { QStringLiteral("editor-preview:divider"), TileContent::divider() };
    case DockEditPaletteItem::Case::smartStack: {
        const QString id = QStringLiteral("editor-preview:smart-stack");
        // The stack is three wide whatever span the drag carries, and its widgets take their
        // registered default spans without going through paletteWidgetSpan.
        SmartStackTile stack { id, QStringLiteral("Smart Stack"), {}, TileSpan::three };
        for (const WidgetRegistration& registration : WidgetRegistration::smartStackRegistrations())
            stack.widgets.append(WidgetTile { registration.id(), widgetKindTitle(registration.kind), registration.kind,
                registration.ownerBundleIdentifier, registration.defaultSpan });
        return { id, stack };
    }
    case DockEditPaletteItem::Case::widget:
        break;
    }
    const QString id = QStringLiteral("editor-preview:widget");
    // A widget item without a kind counts as a calendar. The pinned and trailing conversions use
    // the same fallback, so preview and stored item agree; change all three together.
    const WidgetKind kind = item.widgetKind().value_or(WidgetKind::calendar());
    return { id, WidgetTile { id, widgetKindTitle(kind), kind, item.ownerBundleIdentifier(), paletteWidgetSpan(item.ownerBundleIdentifier(), kind, drag.widgetSpan) } };
}

PinnedTileItem palettePinnedItem(const DockEditPaletteItem& item, std::optional<TileSpan> requested)
{
    switch (item.itemCase()) {
    case DockEditPaletteItem::Case::launchpad:
        return PinnedTileItem::makeCustom(PinnedTileItemKind::launchpad);
    case DockEditPaletteItem::Case::startMenu:
        return PinnedTileItem::makeCustom(PinnedTileItemKind::startMenu);
    case DockEditPaletteItem::Case::spacer:
        return PinnedTileItem::makeCustom(PinnedTileItemKind::spacer);
    // The stored item keeps its flexible kind, although its preview looks the same as a plain
    // spacer's.
    case DockEditPaletteItem::Case::flexibleSpacer:
        return PinnedTileItem::makeCustom(PinnedTileItemKind::flexibleSpacer);
    case DockEditPaletteItem::Case::divider:
        return PinnedTileItem::makeCustom(PinnedTileItemKind::divider);
    case DockEditPaletteItem::Case::smartStack: {
        PinnedTileItem stack = PinnedTileItem::makeCustom(PinnedTileItemKind::smartStack);
        stack.hiddenWidgetOwnerBundleIdentifiers = WidgetRegistration::defaultSmartStackOwnerIdentifiers();
        return stack;
    }
    case DockEditPaletteItem::Case::widget:
        break;
    }
    // Only widgets get here, because the other cases have returned; the requested span has no
    // effect on those.
    const WidgetKind kind = item.widgetKind().value_or(WidgetKind::calendar());
    return PinnedTileItem::makeWidget(kind, item.ownerBundleIdentifier(), paletteWidgetSpan(item.ownerBundleIdentifier(), kind, requested));
}

std::optional<TrailingTileItem> paletteTrailingItem(const DockEditPaletteItem& item, std::optional<TileSpan> requested)
{
    switch (item.itemCase()) {
    case DockEditPaletteItem::Case::launchpad:
    case DockEditPaletteItem::Case::startMenu:
        return std::nullopt;
    case DockEditPaletteItem::Case::spacer:
        return TrailingTileItem::makeSpacer();
    case DockEditPaletteItem::Case::flexibleSpacer:
        return TrailingTileItem::makeFlexibleSpacer();
    case DockEditPaletteItem::Case::divider:
        return TrailingTileItem::makeDivider();
    case DockEditPaletteItem::Case::smartStack:
        return TrailingTileItem::makeSmartStack(WidgetRegistration::defaultSmartStackOwnerIdentifiers());
    case DockEditPaletteItem::Case::widget:
        break;
    }
    const WidgetKind kind = item.widgetKind().value_or(WidgetKind::calendar());
    TrailingTileItem widget;
    // This widget is assembled field by field, so it needs its own new id here. The kind and the
    // owner must match those passed to paletteWidgetSpan, or the width could be one the stored
    // widget does not support.
    widget.id = makeCustomItemID();
    widget.kind = TrailingTileItemKind::widget;
    widget.widgetKind = kind;
    widget.widgetOwnerBundleIdentifier = item.ownerBundleIdentifier();
    widget.widgetSpan = paletteWidgetSpan(item.ownerBundleIdentifier(), kind, requested);
    return widget;
}

} // namespace palvo
