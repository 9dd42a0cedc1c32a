#pragma once

#include "platform/Screens.h"

#include <QList>

class QScreen;

namespace palvo {

// Qt's screens in the screen space (origin at the bottom left of the first of them, y
// upwards), in the order given: the first defines the flip.
QList<Screen> screensFromQt(const QList<QScreen*>& screens);

} // namespace palvo
