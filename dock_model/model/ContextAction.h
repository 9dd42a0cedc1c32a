#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class QWidget;

namespace palvo {

// One entry of any context menu: the tiles', the divider's and the dock background's, the
// action catalog's, the window previews' and the folder views'. Menus are built as lists of
// these values and turned into platform menus by one presenter, so every builder can be
// tested as data.
//
// Every field is always filled; a kind ignores the fields it does not use (an action reads
// title, image, isOn, isDestructive and handler; a submenu title, image and children; a lazy
// submenu title, image and childrenProvider; a custom view only customView; a divider
// nothing).
struct ContextAction {
    enum class Kind { action = 0, submenu = 1, lazySubmenu = 2, customView = 3, divider = 4 };

    // Builds the view of a custom-view entry each time its menu is made; the menu owns it.
    using CustomViewFactory = std::function<QWidget*(QWidget* parent)>;

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::action;
    QString title;
    // The image before the title: "symbol:<name>" for a symbol, otherwise an icon-cache key
    // ("bundle:<identifier>", "path:<file>", "image:<file>"). Empty: no image.
    QString image;
    CustomViewFactory customView;
    bool isDestructive = false;
    bool isOn = false;
    QList<ContextAction> children;
    // Builds a lazy submenu's entries each time it opens.
    std::function<QList<ContextAction>()> childrenProvider;
    std::function<void()> handler = [] {};

    static ContextAction makeAction(QString title, std::function<void()> handler, QString image = {}, bool isOn = false,
                                    bool isDestructive = false);
    static ContextAction makeSubmenu(QString title, QList<ContextAction> children, QString image = {});
    static ContextAction makeLazySubmenu(QString title, std::function<QList<ContextAction>()> provider,
                                         QString image = {});
    static ContextAction makeCustomView(CustomViewFactory factory);
    static ContextAction makeDivider();

    // An action entry's title with its check mark and destructive style, a submenu's title
    // followed by its children, "---" for a divider: a plain-text picture of a menu, for
    // logs and for tests that compare whole menus.
    static QStringList outline(const QList<ContextAction>& actions, bool expandLazySubmenus = false);
};

// The symbol image key of a system symbol name.
inline QString symbolImage(const QString& symbolName) { return QStringLiteral("symbol:") + symbolName; }

} // namespace palvo
