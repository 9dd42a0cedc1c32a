#pragma once

#include "launchpad/LaunchpadLayout.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <ostream>

namespace palvo::test {

// A compact text form of an arrangement: items separated by blanks, an application by
// its bundle identifier, a folder as "id:name=member,member" (no members: "id:name=").
inline LaunchpadLayout layoutFrom(const QString& text)
{
    LaunchpadLayout layout;
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype equals = token.indexOf(QLatin1Char('='));
        if (equals < 0) {
            layout.items.append(LaunchpadLayoutItem::app(token));
            continue;
        }
        const QString head = token.left(equals);
        const QString members = token.mid(equals + 1);
        layout.items.append(LaunchpadLayoutItem::folder(LaunchpadFolder {
            head.section(QLatin1Char(':'), 0, 0), head.section(QLatin1Char(':'), 1), members.split(QLatin1Char(','), Qt::SkipEmptyParts) }));
    }
    return layout;
}

inline QString textOf(const LaunchpadLayout& layout)
{
    QStringList tokens;
    for (const LaunchpadLayoutItem& item : layout.items) {
        if (const QString* bundleID = item.bundleID())
            tokens.append(*bundleID);
        else
            tokens.append(item.folder()->id + QLatin1Char(':') + item.folder()->name + QLatin1Char('=') + item.folder()->bundleIDs.join(QLatin1Char(',')));
    }
    return tokens.join(QLatin1Char(' '));
}

// Replaces every upper-case UUID by "<uuid>", for arrangements with new folders.
inline QString withUuidsMasked(QString text)
{
    static const QRegularExpression uuid(QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
    return text.replace(uuid, QStringLiteral("<uuid>"));
}

} // namespace palvo::test

namespace palvo {
inline void PrintTo(const LaunchpadLayout& layout, std::ostream* out) { *out << test::textOf(layout).toStdString(); }
} // namespace palvo
