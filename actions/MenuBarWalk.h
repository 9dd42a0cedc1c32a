#pragma once

#include "platform/AccessibleTree.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace palvo {

// Where a walk along another application's menus stopped.
struct MenuWalkFailure {
    enum class Kind {
        // The process has not joined the accessibility bus.
        notOnBus,
        // None of its windows has a menu bar.
        noMenuBar,
        // No menu or item of the path has the title `title` (in the menu `within`; an
        // empty `within` is the menu bar).
        titleNotFound,
        // The application did not let the element `title` be clicked (a dimmed item).
        clickRefused,
    };
    Kind kind;
    QString title;
    QString within;
    bool operator==(const MenuWalkFailure&) const = default;
};

// The menu bar of the process's active window, else of its first window that has one.
std::variant<AccessibleTree::Object, MenuWalkFailure> findMenuBar(AccessibleTree& tree, std::int32_t processIdentifier);

// Clicks along the path of titles from the menu bar down, each element on the way
// included: the first title is a menu of the menu bar, every further one an item of the
// menu chosen before it; a path of one title opens that menu. Titles match the names
// the application gives, apart from the blanks around them (toolkits pad a name with
// the room its shortcut takes). The whole path is found before anything is clicked, so
// a title that matches nothing leaves no menu open; only a menu that fills itself when
// it opens is clicked open to look inside. None when every element was clicked.
std::optional<MenuWalkFailure> clickMenuPath(AccessibleTree& tree, const AccessibleTree::Object& menuBar, const QStringList& path);

} // namespace palvo
