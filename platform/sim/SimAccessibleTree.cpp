/*
 * Answers accessibility queries from an in-memory tree of shared nodes, with one root for each
 * process identifier. Objects handed out wrap the nodes themselves, so later edits to a node show
 * through objects obtained earlier. Queries on an object without a node give neutral answers, and
 * clicking is the one call on an object that changes the tree.
 */
#include "platform/sim/SimAccessibleTree.h"

namespace palvo {

namespace {

// The handle is untyped, so the cast holds only for objects this tree made. A null handle stays
// null, and the callers check for it.
SimAccessibleTree::Node* nodeOf(const AccessibleTree::Object& object) { return static_cast<SimAccessibleTree::Node*>(object.handle()); }

} // namespace

std::shared_ptr<SimAccessibleTree::Node> SimAccessibleTree::add(const std::shared_ptr<Node>& parent, Role role, const QString& name)
{
    auto child = std::make_shared<Node>();
    child->role = role;
    child->name = name;
    parent->children.append(child);
    return child;
}

std::shared_ptr<SimAccessibleTree::Node> SimAccessibleTree::addApplication(std::int32_t processIdentifier, const QString& name)
{
    auto application = std::make_shared<Node>();
    application->role = Role::application;
    application->name = name;
    // Adding the same process again replaces its earlier root.
    applications_.insert(processIdentifier, application);
    return application;
}

std::optional<AccessibleTree::Object> SimAccessibleTree::application(std::int32_t processIdentifier)
{
    const auto found = applications_.constFind(processIdentifier);
    if (found == applications_.cend())
        return std::nullopt;
    return Object(std::shared_ptr<void>(*found));
}

QList<AccessibleTree::Object> SimAccessibleTree::children(const Object& object)
{
    QList<Object> result;
    if (Node* node = nodeOf(object))
        for (const auto& child : node->children)
            result.append(Object(std::shared_ptr<void>(child)));
    return result;
}

AccessibleTree::Role SimAccessibleTree::role(const Object& object)
{
    const Node* node = nodeOf(object);
    return node ? node->role : Role::other;
}

QString SimAccessibleTree::name(const Object& object)
{
    const Node* node = nodeOf(object);
    return node ? node->name : QString();
}

bool SimAccessibleTree::isActive(const Object& object)
{
    const Node* node = nodeOf(object);
    return node && node->active;
}

bool SimAccessibleTree::performDefaultAction(const Object& object)
{
    Node* node = nodeOf(object);
    if (!node || !node->clickable)
        return false;
    clicks.append(node->name);
    // The held-back nodes move over once: with two children and three held back, the first click
    // leaves five, and a second is recorded but adds none.
    node->children.append(node->shownWhenClicked);
    node->shownWhenClicked.clear();
    return true;
}

} // namespace palvo
