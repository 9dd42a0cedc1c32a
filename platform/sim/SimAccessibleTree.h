#pragma once

#include "platform/AccessibleTree.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace palvo {

// The accessibility bus of the simulated desktop: applications of processes, built node
// by node by a test, in the shapes real toolkits give their menus. A click records the
// object's name and opens what the object keeps back until it is clicked (a menu that
// fills itself only when it opens).
class SimAccessibleTree final : public AccessibleTree {
public:
    struct Node {
        Role role = Role::other;
        QString name;
        bool active = false;
        bool clickable = true;
        QList<std::shared_ptr<Node>> children;
        // Children that appear once the object has been clicked.
        QList<std::shared_ptr<Node>> shownWhenClicked;
    };

    // Adds a child to a node and returns it.
    static std::shared_ptr<Node> add(const std::shared_ptr<Node>& parent, Role role, const QString& name);
    // The application object of the process (a process without one is not on the bus).
    std::shared_ptr<Node> addApplication(std::int32_t processIdentifier, const QString& name);

    BusState state = BusState::on;
    // The names of the objects clicked, in order.
    QStringList clicks;

    BusState busState() override { return state; }
    std::optional<Object> application(std::int32_t processIdentifier) override;
    QList<Object> children(const Object& object) override;
    Role role(const Object& object) override;
    QString name(const Object& object) override;
    bool isActive(const Object& object) override;
    bool performDefaultAction(const Object& object) override;

private:
    QHash<std::int32_t, std::shared_ptr<Node>> applications_;
};

} // namespace palvo
