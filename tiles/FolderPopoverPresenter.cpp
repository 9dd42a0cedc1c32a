#include "tiles/FolderPopoverPresenter.h"

#include "dock_editor/DockDragService.h"
#include "foundation/RunLoop.h"
#include "tiles/menus/ContextMenuPresenter.h"

#include <QPointer>

namespace palvo {

FolderPopoverPresenter::FolderPopoverPresenter(QObject* parent)
    : QObject(parent)
    , content_(new FolderPopoverViewModel(this))
{
    connect(content_, &FolderPopoverViewModel::changed, this, [this] { applyContentSize(content_->preferredSize()); });
    connect(content_, &FolderPopoverViewModel::closeRequested, this, [this] { close(); });
}

FolderPopoverPresenter::~FolderPopoverPresenter() = default;

void FolderPopoverPresenter::present(const Request& request)
{
    if (isPresented_)
        return;
    request_ = request;
    isPresented_ = true;
    hold_ = DockInteractionHolds::shared().beginInteraction(request.ownerTileID);
    content_->start(request.tile, request.snapshot);
    content_->appear();
    content_->reload();
    observeDragEnd();
    emit changed();
}

void FolderPopoverPresenter::applyContentSize(QSizeF size)
{
    if (!(size.width() > 0) || !(size.height() > 0) || size == lastContentSize_)
        return;
    lastContentSize_ = size;
    emit changed();
}

QPoint FolderPopoverPresenter::windowPosition() const
{
    return ContextMenuPresenter::menuPosition(request_.anchor, lastContentSize_.toSize(), request_.preferredEdge, request_.available);
}

// A popover that a drag opened (spring-loading the tile) goes with that drag; one opened
// by a click ignores later drags.
void FolderPopoverPresenter::observeDragEnd()
{
    dragEnd_.cancel();
    const DockDragService& drags = DockDragService::shared();
    if (!drags.kind().get())
        return;
    // Subscribed only while a drag is under way, so the current value (a drag) is
    // ignored like every later one but the end.
    dragEnd_ = drags.kind().sink([this](const std::optional<DockDragService::Kind>& kind) {
        if (kind)
            return;
        postToMain([guard = QPointer<FolderPopoverPresenter>(this)] {
            if (guard)
                guard->dragEnd_.cancel();
        });
        closeTimer_ = RunLoop::main().schedule(closeAfterDragEndDelay, [guard = QPointer<FolderPopoverPresenter>(this)] {
            if (guard)
                guard->close();
        });
    });
}

void FolderPopoverPresenter::outsideClick()
{
    close();
}

bool FolderPopoverPresenter::handleKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeModifiers, const QString& text)
{
    if (!isPresented_)
        return false;
    if (content_->handleKey(key, modifiers, nativeModifiers, text))
        return true;
    // The popover is transient: Escape closes it, as a click outside does.
    if (key == Qt::Key_Escape && !(modifiers & ~Qt::KeypadModifier)) {
        close();
        return true;
    }
    return false;
}

void FolderPopoverPresenter::dismiss()
{
    close();
}

void FolderPopoverPresenter::close()
{
    if (!isPresented_)
        return;
    isPresented_ = false;
    hold_.cancel();
    dragEnd_.cancel();
    closeTimer_.cancel();
    content_->disappear();
    emit changed();
    postToMain([guard = QPointer<FolderPopoverPresenter>(this)] {
        if (guard && guard->onClosed)
            guard->onClosed();
    });
}

} // namespace palvo
