/*
 * Builds menu entries as plain values and renders a list of them as indented text lines. Each
 * factory starts from a default entry, which already has a fresh id and a handler that does
 * nothing, and fills in the fields its kind uses. The outline walks the entries recursively and
 * leaves out ids and images, so two separately built menus can still compare equal as text.
 */
#include "dock_model/model/ContextAction.h"

#include <QStringList>

namespace palvo {

ContextAction ContextAction::makeAction(QString title, std::function<void()> handler, QString image, bool isOn,
                                        bool isDestructive)
{
    ContextAction entry;
    entry.kind = Kind::action;
    entry.title = std::move(title);
    entry.image = std::move(image);
    entry.isOn = isOn;
    entry.isDestructive = isDestructive;
    // An empty handler leaves the default no-op in place, because calling an empty std::function
    // would throw.
    if (handler)
        entry.handler = std::move(handler);
    return entry;
}

ContextAction ContextAction::makeSubmenu(QString title, QList<ContextAction> children, QString image)
{
    ContextAction entry;
    entry.kind = Kind::submenu;
    entry.title = std::move(title);
    entry.image = std::move(image);
    entry.children = std::move(children);
    return entry;
}

ContextAction ContextAction::makeLazySubmenu(QString title, std::function<QList<ContextAction>()> provider,
                                             QString image)
{
    ContextAction entry;
    entry.kind = Kind::lazySubmenu;
    entry.title = std::move(title);
    entry.image = std::move(image);
    // The provider is only stored here, so making the menu does not build the submenu's entries.
    entry.childrenProvider = std::move(provider);
    return entry;
}

ContextAction ContextAction::makeCustomView(CustomViewFactory factory)
{
    ContextAction entry;
    entry.kind = Kind::customView;
    entry.customView = std::move(factory);
    return entry;
}

ContextAction ContextAction::makeDivider()
{
    ContextAction entry;
    entry.kind = Kind::divider;
    return entry;
}

namespace {

// Appends one line per entry to the shared list and recurses with two more spaces of indent, so
// the children follow directly below their parent.
void appendOutline(QStringList& lines, const QList<ContextAction>& actions, bool expandLazy, const QString& indent)
{
    for (const ContextAction& entry : actions) {
        switch (entry.kind) {
        case ContextAction::Kind::divider:
            lines << indent + QStringLiteral("---");
            break;
        case ContextAction::Kind::customView:
            lines << indent + QStringLiteral("[view]");
            break;
        case ContextAction::Kind::action: {
            QString line = indent;
            // An action "Hide" that is both on and destructive becomes "✓ Hide (destructive)".
            if (entry.isOn)
                line += QStringLiteral("✓ ");
            line += entry.title;
            if (entry.isDestructive)
                line += QStringLiteral(" (destructive)");
            lines << line;
            break;
        }
        case ContextAction::Kind::submenu:
            lines << indent + entry.title + QStringLiteral(" >");
            appendOutline(lines, entry.children, expandLazy, indent + QStringLiteral("  "));
            break;
        case ContextAction::Kind::lazySubmenu:
            lines << indent + entry.title + QStringLiteral(" >>");
            // Expanding runs the provider, with whatever work that does, so it happens only on
            // request. The flag is passed down, so lazy submenus nested inside are expanded too.
            // An entry without a provider shows just its title line.
            if (expandLazy && entry.childrenProvider)
                appendOutline(lines, entry.childrenProvider(), expandLazy, indent + QStringLiteral("  "));
            break;
        }
    }
}

} // namespace

QStringList ContextAction::outline(const QList<ContextAction>& actions, bool expandLazySubmenus)
{
    QStringList lines;
    appendOutline(lines, actions, expandLazySubmenus, {});
    return lines;
}

} // namespace palvo
