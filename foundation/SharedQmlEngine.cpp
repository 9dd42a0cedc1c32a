/*
 * Holds one process-wide engine pointer that installation objects set and put back, so nested
 * installations must end in reverse order.
 */
#include "foundation/SharedQmlEngine.h"

namespace palvo {

namespace {
QQmlEngine* installed = nullptr;
}

QQmlEngine* sharedQmlEngine() { return installed; }

SharedQmlEngineInstallation::SharedQmlEngineInstallation(QQmlEngine& engine)
    : previous_(installed)
{
    installed = &engine;
}

SharedQmlEngineInstallation::~SharedQmlEngineInstallation() { installed = previous_; }

} // namespace palvo
