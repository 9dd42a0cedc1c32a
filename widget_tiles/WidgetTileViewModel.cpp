/*
 * Unpacks the tiles and widgets that QML passes as variants into typed values and tells QML when
 * they change. Each model has one changed signal for all its properties, sent only when the
 * unpacked value differs. The face model also follows the shared ID of the expanded tile.
 */
#include "widget_tiles/WidgetTileViewModel.h"

#include "tiles/TileNeighbours.h"
#include "widget_tiles/VariantValue.h"

namespace palvo {

QString widgetViewKind(const std::optional<WidgetTile>& widget)
{
    if (!widget)
        return QStringLiteral("none");
    // A view per kind, named as the kind is stored; both calendar kinds share one view.
    switch (widget->kind.kindCase()) {
    case WidgetKind::Case::calendarDate:
        return QStringLiteral("calendar");
    case WidgetKind::Case::external:
        return QStringLiteral("external");
    // A kind without its own case reaches QML under its stored name, and the default keeps the
    // compiler from warning about a newly added one.
    default:
        return widgetKindRawValue(widget->kind);
    }
}

WidgetTileViewModel::WidgetTileViewModel(QObject* parent)
    : QObject(parent)
{
}

void WidgetTileViewModel::setTile(const QVariant& tile)
{
    tile_ = tile;
    std::optional<WidgetTile> widget = variantValue<WidgetTile>(tile);
    if (widget == widget_)
        return;
    widget_ = std::move(widget);
    emit changed();
}

WidgetFaceViewModel::WidgetFaceViewModel(QObject* parent)
    : QObject(parent)
{
    // The published value is told before it is stored; the value given is the new one.
    expansions_ = TileWidgetExpansions::shared().activeSourceTileID().sink([this](const std::optional<QString>& id) {
        // Compared before and after storing, so when the expansion moves from tile A to tile B,
        // those two faces signal and the others stay quiet.
        const bool was = isExpandedPreviewOpen();
        activeSourceTileID_ = id;
        if (was != isExpandedPreviewOpen())
            emit changed();
    });
}

WidgetFaceViewModel::~WidgetFaceViewModel() = default;

void WidgetFaceViewModel::setTileId(const QString& id)
{
    if (id == tileId_)
        return;
    tileId_ = id;
    // Covers isExpandedPreviewOpen as well, which compares against this ID.
    emit changed();
}

void WidgetFaceViewModel::setTile(const QVariant& tile)
{
    tile_ = tile;
    std::optional<WidgetTile> widget;
    std::optional<SmartStackTile> stack;
    // At most one of the two values is filled. A variant that holds no Tile leaves both empty,
    // which clears the face.
    if (const std::optional<Tile> t = variantValue<Tile>(tile)) {
        if (const WidgetTile* w = t->content.widget())
            widget = *w;
        else if (const AppTile* app = t->content.app())
            widget = app->displayedWidget;
        else if (const SmartStackTile* s = t->content.smartStack())
            stack = *s;
    }
    if (widget == widget_ && stack == smartStack_)
        return;
    widget_ = std::move(widget);
    smartStack_ = std::move(stack);
    emit changed();
}

} // namespace palvo
