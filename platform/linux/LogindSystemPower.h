#pragma once

#include "platform/SystemPower.h"

#include <QDBusConnection>
#include <QObject>

namespace palvo {

// Wake from sleep as logind announces it on the given bus (the system bus on a desktop):
// the manager's PrepareForSleep signal with false once the machine has resumed.
class LogindSystemPower final : public QObject, public SystemPower {
    Q_OBJECT

public:
    explicit LogindSystemPower(QDBusConnection bus);
    // False when the bus is missing or refused the subscription.
    bool isListening() const { return listening_; }

private Q_SLOTS:
    void prepareForSleep(bool starting);

private:
    QDBusConnection bus_;
    bool listening_ = false;
};

} // namespace palvo
