/*
 * Subscribes once, at construction, to logind's sleep signal and reports a wake when it arrives
 * with false; the true sent before sleeping is ignored.
 */
#include "platform/linux/LogindSystemPower.h"

namespace palvo {

LogindSystemPower::LogindSystemPower(QDBusConnection bus)
    : bus_(std::move(bus))
{
    if (bus_.isConnected())
        listening_ = bus_.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void LogindSystemPower::prepareForSleep(bool starting)
{
    if (!starting)
        postDidWake();
}

} // namespace palvo
