#pragma once

#include "tiles/TileTooltipPopoverPresenter.h"
#include "tiles/TileTooltipWindow.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace palvo {

// The one tooltip window of a dock's QML engine (its singleton). Every tile hands its
// tooltip presenter here when its tooltip shows; the window is made on the first showing
// and then only retargeted, moved, retitled, shown and hidden. A window per hover would cost a new
// surface and rendering context each time the pointer crosses a tile. The window follows
// the presenters once per turn of the event loop, when that turn's changes are made: a
// layout pass moves and resizes the tile and retitles its tooltip one change at a time,
// and the pointer leaves one tile as it enters the next, so that crossing tiles never
// unmaps and maps the window again.
class TileTooltipHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    TileTooltipHost();
    ~TileTooltipHost() override;

    static TileTooltipHost* create(QQmlEngine* engine, QJSEngine*);

    // Shows `presenter`'s tooltip in the shared window; the window follows the presenter's
    // presentation, title and position until another presenter takes it.
    Q_INVOKABLE void present(palvo::TileTooltipPopoverPresenter* presenter);

    TileTooltipWindow* window() const { return window_; }

private:
    void followPresentation();
    void applyPresentation();

    QPointer<TileTooltipWindow> window_;
    QPointer<TileTooltipPopoverPresenter> presenter_;
    QMetaObject::Connection presenterChanged_;
    bool applyPending_ = false;
};

} // namespace palvo
