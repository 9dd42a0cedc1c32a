#pragma once

#include <QGuiApplication>
#include <QString>
#include <QWindow>

namespace palvo::test {

// How many of the application's windows (shown or not) carry this object name or title:
// whether a controller has made its window at all.
inline int windowsNamed(const QString& name)
{
    int count = 0;
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->objectName() == name || window->title() == name)
            ++count;
    return count;
}

} // namespace palvo::test
