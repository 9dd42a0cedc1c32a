#pragma once

#include <QQuickItem>
#include <QString>

namespace palvo::test {

// The first item named `name` in the tree under `root` (itself included), depth first.
inline QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

} // namespace palvo::test
