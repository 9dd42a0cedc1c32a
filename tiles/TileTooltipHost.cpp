#include "tiles/TileTooltipHost.h"

#include "tiles/TileTooltipPopoverPresenter.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QWindow>

namespace palvo {

TileTooltipHost::TileTooltipHost(QQmlEngine* engine)
    : engine_(engine)
{
    hide_.setSingleShot(true);
    hide_.setInterval(0);
    connect(&hide_, &QTimer::timeout, this, [this] {
        if (window_ && !(presenter_ && presenter_->isPresented()))
            window_->setVisible(false);
    });
}

TileTooltipHost::~TileTooltipHost()
{
    delete window_.data();
}

TileTooltipHost* TileTooltipHost::create(QQmlEngine* engine, QJSEngine*)
{
    return new TileTooltipHost(engine);
}

void TileTooltipHost::present(TileTooltipPopoverPresenter* presenter)
{
    if (!presenter || !engine_)
        return;
    if (!window_) {
        QQmlComponent component(engine_);
        component.setData("import Palvo.Tiles\nTileTooltipWindow {}\n", QUrl());
        QObject* made = component.create();
        window_ = qobject_cast<QWindow*>(made);
        if (!window_) {
            qWarning("TileTooltipHost: the tooltip window could not be made: %s", qPrintable(component.errorString()));
            delete made;
            return;
        }
        QQmlEngine::setObjectOwnership(window_, QQmlEngine::CppOwnership);
    }
    if (presenter != presenter_) {
        // Above the windows shown since it was mapped (a hint chip, a preview).
        window_->raise();
        disconnect(presenterChanged_);
        presenter_ = presenter;
        presenterChanged_ = connect(presenter, &TileTooltipPopoverPresenter::changed, this, &TileTooltipHost::followPresentation);
        connect(presenter, &QObject::destroyed, this, &TileTooltipHost::followPresentation, Qt::UniqueConnection);
        window_->setProperty("presenter", QVariant::fromValue(presenter));
    }
    followPresentation();
}

void TileTooltipHost::followPresentation()
{
    if (!window_)
        return;
    // The place and the size at once: each change of the window's geometry is a request
    // to the window system and an answer to handle (and a resize, a repaint of the whole
    // window), and the tooltip follows its tile at every frame of a magnified dock.
    const QSize size = presenter_ ? presenter_->contentSize().toSize() : QSize();
    if (presenter_ && !size.isEmpty()) {
        const QRect geometry(presenter_->windowPosition().toPoint(), size);
        if (window_->geometry() != geometry)
            window_->setGeometry(geometry);
    }
    // Not before its text is measured: a window without a size cannot be shown.
    if (presenter_ && presenter_->isPresented() && !size.isEmpty()) {
        hide_.stop();
        window_->setVisible(true);
    } else if (window_->isVisible()) {
        hide_.start();
    }
}

} // namespace palvo
