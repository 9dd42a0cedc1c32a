/*
 * Lets GoogleTest print Qt strings readably; the overloads are global so that argument-dependent
 * lookup finds them.
 */
#pragma once

#include "foundation/Geometry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

// Readable failure messages for Qt values.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[';
    // The first item gets no separator: a and b print as ["a", "b"], an empty list as [].
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", " : "") << '"' << list.at(i).toStdString() << '"';
    *os << ']';
}
