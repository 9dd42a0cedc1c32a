#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

namespace palvo {

// Joins the parts of a tile or widget identifier with one allocation: the tile list is
// rebuilt on every trigger, and most of its ids are made afresh each time.
inline QString joinedID(std::initializer_list<QStringView> parts)
{
    qsizetype size = 0;
    for (QStringView part : parts)
        size += part.size();
    QString id;
    id.reserve(size);
    for (QStringView part : parts)
        id.append(part);
    return id;
}

} // namespace palvo
