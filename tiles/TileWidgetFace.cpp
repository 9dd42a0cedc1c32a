/*
 * Keeps one process-wide URL, empty until set, in a function-local static built on first use.
 */
#include "tiles/TileWidgetFace.h"

namespace palvo {

namespace {
QUrl& installedSource()
{
    static QUrl source;
    return source;
}
} // namespace

void TileWidgetFace::setSource(const QUrl& source) { installedSource() = source; }

QUrl TileWidgetFace::source() { return installedSource(); }

} // namespace palvo
