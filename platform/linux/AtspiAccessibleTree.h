#pragma once

#include "platform/AccessibleTree.h"

#include <QDBusConnection>

namespace palvo {

// The session's accessibility bus (AT-SPI), where GTK and Qt applications publish their
// windows and menus. Whether assistive technologies are on is the bus launcher's
// org.a11y.Status.IsEnabled on the session bus; the tree itself is read through
// libatspi, connected on first use. Every call waits at most about a second for the
// application it asks.
class AtspiAccessibleTree final : public AccessibleTree {
public:
    explicit AtspiAccessibleTree(QDBusConnection sessionBus);

    BusState busState() override;
    std::optional<Object> application(std::int32_t processIdentifier) override;
    QList<Object> children(const Object& object) override;
    Role role(const Object& object) override;
    QString name(const Object& object) override;
    bool isActive(const Object& object) override;
    bool performDefaultAction(const Object& object) override;

private:
    bool connect();

    QDBusConnection bus_;
    enum class Connection { notTried, connected, failed } connection_ = Connection::notTried;
};

} // namespace palvo
