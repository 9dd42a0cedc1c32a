#include "tiles/TileTooltipHost.h"

#include "platform/WindowLayering.h"
#include "tiles/TileTooltipPopoverPresenter.h"

#include <QScopeGuard>

#include <utility>

namespace palvo {

TileTooltipHost::TileTooltipHost() = default;

TileTooltipHost::~TileTooltipHost()
{
    delete window_.data();
}

TileTooltipHost* TileTooltipHost::create(QQmlEngine*, QJSEngine*)
{
    return new TileTooltipHost();
}

void TileTooltipHost::present(TileTooltipPopoverPresenter* presenter)
{
    if (!presenter)
        return;
    if (!window_)
        window_ = new TileTooltipWindow();
    if (presenter != presenter_) {
        // Above the previews shown since it was mapped, below what stands above them (the
        // first-run hint).
        raisePopup(*window_);
        disconnect(presenterChanged_);
        presenter_ = presenter;
        presenterChanged_ = connect(presenter, &TileTooltipPopoverPresenter::changed, this, &TileTooltipHost::followPresentation);
        connect(presenter, &QObject::destroyed, this, &TileTooltipHost::followPresentation, Qt::UniqueConnection);
    }
    followPresentation();
}

void TileTooltipHost::followPresentation()
{
    if (!window_ || std::exchange(applyPending_, true))
        return;
    QMetaObject::invokeMethod(this, &TileTooltipHost::applyPresentation, Qt::QueuedConnection);
}

void TileTooltipHost::applyPresentation()
{
    // The changes it makes itself (the measured text) are followed in this same pass.
    const auto done = qScopeGuard([this] { applyPending_ = false; });
    if (!window_)
        return;
    // The text measured gives the presenter its size, and so its place.
    if (presenter_)
        presenter_->setTextSize(window_->measure(presenter_->title()));
    // The title, the place and the size at once: each change of the window's geometry is
    // a request to the window system and an answer to handle (and a resize, a repaint of
    // the whole window), and the tooltip follows its tile at every frame of a magnified dock.
    const QSize size = presenter_ ? presenter_->contentSize().toSize() : QSize();
    if (presenter_ && !size.isEmpty())
        window_->present(presenter_->title(), QRect(presenter_->windowPosition().toPoint(), size));
    // Not before its text is measured: a window without a size cannot be shown.
    window_->setVisible(presenter_ && presenter_->isPresented() && !size.isEmpty());
}

} // namespace palvo
