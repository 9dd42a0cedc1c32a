// The tile view model's place in the layout pass: it follows its item's frames, and a
// pass that hands each tile its sizes one after the other recomputes each tile once,
// when the pass ends.

#include "tiles/TileViewModel.h"

#include "tiles/TileViewModelHelpers.h"

#include <QPointer>
#include <QQuickWindow>

#include <utility>
#include <vector>

namespace palvo {

using tile_view_model::Surface;

namespace {

int layoutBatchDepth = 0;
std::vector<QPointer<TileViewModel>>& layoutBatchMembers()
{
    static std::vector<QPointer<TileViewModel>> pending;
    return pending;
}

} // namespace

void TileViewModel::setView(QQuickItem* item)
{
    if (view_ == item)
        return;
    if (view_)
        disconnect(view_, nullptr, this, nullptr);
    view_ = item;
    if (item) {
        for (auto moved : { &QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged, &QQuickItem::heightChanged })
            connect(item, moved, this, &TileViewModel::followView);
        connect(item, &QQuickItem::parentChanged, this, &TileViewModel::followView);
        connect(item, &QQuickItem::windowChanged, this, &TileViewModel::followView);
        followView();
    }
    emit viewChanged();
}

void TileViewModel::followView()
{
    if (!view_)
        return;
    // A layout pass moves and resizes the item one side at a time: follow it once, when
    // the pass ends.
    if (layoutBatchDepth > 0) {
        followPending_ = true;
        joinLayoutBatch();
        return;
    }
    QQuickItem* parent = view_->parentItem();
    const QPointF inWindow = parent ? parent->mapToScene(view_->position()) : view_->position();
    setWindowFrame(QRectF(inWindow, view_->size()));
    if (view_->window())
        globalFrameChanged(view_->mapToGlobal(QPointF(0, 0)));
}
// ---- What it draws ----

TileViewModel::LayoutBatch::LayoutBatch()
{
    ++layoutBatchDepth;
}

TileViewModel::LayoutBatch::~LayoutBatch()
{
    if (--layoutBatchDepth > 0)
        return;
    const std::vector<QPointer<TileViewModel>> pending = std::exchange(layoutBatchMembers(), {});
    for (const QPointer<TileViewModel>& view : pending) {
        if (!view)
            continue;
        view->inLayoutBatch_ = false;
        // Its frames first: the faces read them.
        if (std::exchange(view->followPending_, false))
            view->followView();
        if (view && view->recomputePending_)
            view->recompute();
    }
}

void TileViewModel::joinLayoutBatch()
{
    if (inLayoutBatch_)
        return;
    inLayoutBatch_ = true;
    layoutBatchMembers().emplace_back(this);
}

void TileViewModel::recomputeAfterSizeChange()
{
    if (layoutBatchDepth == 0) {
        recompute();
        return;
    }
    recomputePending_ = true;
    joinLayoutBatch();
}

void TileViewModel::recompute()
{
    recomputePending_ = false;
    state_.inputs.tile = state_.tile;
    TileAppearance next = TileAppearance::compute(state_.inputs, state_.isHovering, services_, themeImages_);
    const bool faceMoved = !next.sameFaceGeometry(appearance_);
    const bool indicatorMoved = !next.sameIndicatorGeometry(appearance_);
    const bool backgroundsReshaped = !next.sameBackgroundGeometry(appearance_);
    const bool lookChanged = !next.sameLook(appearance_);
    appearance_ = std::move(next);
    updateFaces();
    if (faceMoved)
        emit geometryChanged();
    if (indicatorMoved)
        emit indicatorGeometryChanged();
    if (backgroundsReshaped)
        emit backgroundGeometryChanged();
    if (lookChanged)
        emit appearanceChanged();
    // A hidden tooltip takes the tile's size and title when it is presented.
    if (state_.isTooltipPresented)
        updateTooltipPresenter();
}

void TileViewModel::updateFaces()
{
    faces_.update({ &state_.tile, &state_.inputs, &appearance_, &faceSettings_, &services_, state_.windowFrame,
        folders_.isPresented(Surface::folderPopover) });
}

} // namespace palvo
