#include "tiles/TileTooltipHost.h"

#include "tiles/TileTooltipPopoverPresenter.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QWindow>

namespace palvo {

TileTooltipHost::TileTooltipHost(QQmlEngine* engine)
    : engine_(engine)
{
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
    window_->setProperty("presenter", QVariant::fromValue(presenter));
}

} // namespace palvo
