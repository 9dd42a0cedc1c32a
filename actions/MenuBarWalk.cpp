/*
 * Locates a process's menu bar through its accessible tree and clicks along a path of titles in
 * it. `findMenuBar` supplies the object that `clickMenuPath` starts from, and both report a
 * stopped walk as a `MenuWalkFailure`. The walk first resolves titles to objects and clicks them
 * afterwards, except where a menu shows no items until it has been opened.
 */
#include "actions/MenuBarWalk.h"

#include <deque>
#include <utility>

namespace palvo {

namespace {

using Object = AccessibleTree::Object;
using Role = AccessibleTree::Role;

// Deep enough for a menu bar inside a window's own containers; a window's content
// below that is never searched.
constexpr int kMenuBarDepth = 4;

// Searches breadth first, so the menu bar nearest to the window wins. The window has depth 0.
std::optional<Object> menuBarBelow(AccessibleTree& tree, const Object& window)
{
    std::deque<std::pair<Object, int>> pending { { window, 0 } };
    while (!pending.empty()) {
        auto [object, depth] = pending.front();
        pending.pop_front();
        if (tree.role(object) == Role::menuBar)
            return object;
        // An object at depth 4 has had its own role tested just above; only its children are left
        // out.
        if (depth == kMenuBarDepth)
            continue;
        for (const Object& child : tree.children(object))
            pending.emplace_back(child, depth + 1);
    }
    return std::nullopt;
}

// The menus and items an element offers: a menu holds them itself; a menu item that
// opens a menu (as some toolkits build a menu bar) holds that menu.
QList<Object> itemsOf(AccessibleTree& tree, const Object& element)
{
    QList<Object> children = tree.children(element);
    // Only the first menu below the item counts. An item without one falls through to its plain
    // children, often an empty list.
    if (tree.role(element) == Role::menuItem)
        for (const Object& child : children)
            if (tree.role(child) == Role::menu)
                return tree.children(child);
    return children;
}

// Takes the first match in order. Apart from outer blanks the comparison is exact: "Export "
// matches "Export", but "Export…" does not. The role test keeps other elements with the same name
// from being chosen.
std::optional<Object> itemTitled(AccessibleTree& tree, const QList<Object>& items, const QString& title)
{
    const QString wanted = title.trimmed();
    for (const Object& item : items) {
        const Role role = tree.role(item);
        if ((role == Role::menu || role == Role::menuItem) && tree.name(item).trimmed() == wanted)
            return item;
    }
    return std::nullopt;
}

} // namespace

std::variant<AccessibleTree::Object, MenuWalkFailure> findMenuBar(AccessibleTree& tree, std::int32_t processIdentifier)
{
    const auto application = tree.application(processIdentifier);
    if (!application)
        return MenuWalkFailure { MenuWalkFailure::Kind::notOnBus, {}, {} };
    // Active windows go to the front and the others keep their order: A, B (active), C is searched
    // as B, A, C. An active window without a menu bar thus does not end the search.
    QList<Object> windows;
    for (const Object& child : tree.children(*application)) {
        if (tree.role(child) != Role::window)
            continue;
        if (tree.isActive(child))
            windows.prepend(child);
        else
            windows.append(child);
    }
    for (const Object& window : windows)
        if (auto menuBar = menuBarBelow(tree, window))
            return *menuBar;
    return MenuWalkFailure { MenuWalkFailure::Kind::noMenuBar, {}, {} };
}

std::optional<MenuWalkFailure> clickMenuPath(AccessibleTree& tree, const AccessibleTree::Object& menuBar, const QStringList& path)
{
    QList<Object> chosen;
    // Counts how many of `chosen` have been clicked. It outlives each call of `clickUpTo`, so a
    // later call continues where the last one stopped and clicks no element twice.
    qsizetype clicked = 0;
    const auto clickUpTo = [&](qsizetype end) -> std::optional<MenuWalkFailure> {
        for (; clicked < end; ++clicked)
            if (!tree.performDefaultAction(chosen.at(clicked)))
                return MenuWalkFailure { MenuWalkFailure::Kind::clickRefused, path.at(clicked), clicked == 0 ? QString() : path.at(clicked - 1) };
        return std::nullopt;
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const Object parent = i == 0 ? menuBar : chosen.last();
        QList<Object> items = i == 0 ? tree.children(menuBar) : itemsOf(tree, parent);
        // With the path File, Recent, a.txt and an empty Recent, this clicks File and Recent,
        // raising `clicked` to 2, and reads the items again; the last line then clicks a.txt
        // alone. An empty menu bar is excluded, since nothing has been chosen yet that could be
        // opened.
        if (items.isEmpty() && i > 0) {
            // A menu that is filled as it opens: open the way to it and look again.
            if (auto refused = clickUpTo(chosen.size()))
                return refused;
            items = itemsOf(tree, parent);
        }
        const auto item = itemTitled(tree, items, path.at(i));
        if (!item)
            return MenuWalkFailure { MenuWalkFailure::Kind::titleNotFound, path.at(i), i == 0 ? QString() : path.at(i - 1) };
        chosen.append(*item);
    }
    // Clicks whatever is still unclicked, normally the whole path. An empty path clicks nothing
    // and counts as success.
    return clickUpTo(chosen.size());
}

} // namespace palvo
