/*
 * Builds palette items with their identifiers and clears the state that a palette drag leaves in
 * the edit mode service. Ending edit mode resets everything, while the end of a drag session
 * clears the drag and its destination and leaves edit mode as it was.
 */
#include "dock_editor/DockEditModeService.h"

namespace palvo {

DockEditPaletteItem DockEditPaletteItem::widget(QString ownerBundleIdentifier, WidgetKind kind)
{
    DockEditPaletteItem item(Case::widget);
    item.owner_ = std::move(ownerBundleIdentifier);
    item.kind_ = std::move(kind);
    return item;
}

QString DockEditPaletteItem::id() const
{
    switch (case_) {
    case Case::widget:
        return QStringLiteral("widget:") + owner_ + QLatin1Char(':') + (kind_ ? widgetKindRawValue(*kind_) : QString());
    case Case::launchpad:
        return QStringLiteral("launchpad");
    case Case::startMenu:
        return QStringLiteral("start-menu");
    case Case::spacer:
        return QStringLiteral("spacer");
    case Case::flexibleSpacer:
        return QStringLiteral("flexible-spacer");
    case Case::divider:
        return QStringLiteral("divider");
    case Case::smartStack:
        return QStringLiteral("smart-stack");
    }
    return {};
}

DockEditModeService::~DockEditModeService() = default;

void DockEditModeService::endEditing()
{
    isActive_.set(false);
    paletteDrag_.set(std::nullopt);
    paletteDropDestination_.set(std::nullopt);
}

void DockEditModeService::paletteDragSessionEnded()
{
    // Every assignment tells the subscribers, even when the value is equal, so this check keeps a
    // session end quiet when endEditing has already cleared both.
    if (!paletteDrag_.get() && !paletteDropDestination_.get())
        return;
    paletteDrag_.set(std::nullopt);
    paletteDropDestination_.set(std::nullopt);
}

} // namespace palvo
