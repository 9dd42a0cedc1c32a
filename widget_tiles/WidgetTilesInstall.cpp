#include "widget_tiles/WidgetTilesInstall.h"

#include "tiles/TileWidgetFace.h"
#include "widget_tiles/WidgetExpansionWindow.h"
#include "widget_tiles/WidgetExpansionWindowController.h"

namespace palvo {

void installWidgetTiles()
{
    TileWidgetFace::setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Palvo/WidgetTiles/WidgetFaceView.qml")));
    WidgetExpansionWindowController::install([] { return WidgetExpansionWindow::make(); });
}

} // namespace palvo
