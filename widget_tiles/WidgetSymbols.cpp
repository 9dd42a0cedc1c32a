/*
 * Turns symbol names into text glyphs in two steps: an exact lookup in a fixed table, then a
 * search for weather words inside the name. Matching is case-sensitive throughout, and several
 * names share a glyph, so a glyph cannot be traced back to its name.
 */
#include "widget_tiles/WidgetSymbols.h"

#include <QHash>

namespace palvo {

QString widgetSymbolGlyph(const QString& name)
{
    // Built once, on the first call. A name listed here wins over the weather words below, and a
    // variant that is not listed gets no partial match: "battery.25percent" ends up as the middle
    // dot.
    static const QHash<QString, QString> exact {
        { "play.fill", QStringLiteral("\u25B6") },
        { "pause.fill", QStringLiteral("\u275A\u275A") },
        { "backward.fill", QStringLiteral("\u25C0\u25C0") },
        { "forward.fill", QStringLiteral("\u25B6\u25B6") },
        { "heart", QStringLiteral("\u2661") },
        { "heart.fill", QStringLiteral("\u2665") },
        { "quote.bubble.fill", QStringLiteral("\u275D") },
        { "xmark", QStringLiteral("\u2715") },
        { "magnifyingglass", QStringLiteral("\u2315") },
        { "calendar.badge.clock", QStringLiteral("\u25F7") },
        { "calendar.badge.exclamationmark", QStringLiteral("\u26A0") },
        { "bolt.fill", QStringLiteral("\u26A1") },
        { "checklist.checked", QStringLiteral("\u2611") },
        { "checklist.unchecked", QStringLiteral("\u2610") },
        { "battery.100percent", QStringLiteral("\u25AD") },
        { "laptopcomputer", QStringLiteral("\u25AD") },
        { "keyboard", QStringLiteral("\u2328") },
        { "computermouse", QStringLiteral("\u2299") },
        { "headphones", QStringLiteral("\u266B") },
        { "rectangle.filled.and.hand.point.up.left", QStringLiteral("\u25A2") },
        { "checkmark.circle", QStringLiteral("\u2713") },
        { "circle", QStringLiteral("\u25CB") },
        { "exclamationmark.circle", QStringLiteral("!") },
        { "square.stack.3d.up", QStringLiteral("\u2630") },
        { "cpu", QStringLiteral("\u2699") },
        { "memorychip", QStringLiteral("\u25A6") },
        { "network", QStringLiteral("\u21C5") },
        { "location.slash", QStringLiteral("\u2316") },
    };
    if (const auto found = exact.constFind(name); found != exact.cend())
        return *found;
    // Weather symbols by what they show.
    if (name.contains(QLatin1String("bolt")))
        return QStringLiteral("\u26A1");
    if (name.contains(QLatin1String("snow")))
        return QStringLiteral("\u2744");
    // The order of these tests decides names with several weather words, the more specific word
    // coming first. "cloud.bolt.rain.fill" has already returned the bolt, "cloud.rain.fill" stops
    // here, and "cloud.sun.fill" gives the cloud because that test precedes the one for the sun.
    if (name.contains(QLatin1String("rain")) || name.contains(QLatin1String("drizzle")))
        return QStringLiteral("\u2602");
    if (name.contains(QLatin1String("fog")))
        return QStringLiteral("\u2248");
    if (name.contains(QLatin1String("cloud")))
        return QStringLiteral("\u2601");
    if (name.contains(QLatin1String("moon")))
        return QStringLiteral("\u263E");
    if (name.contains(QLatin1String("sun")))
        return QStringLiteral("\u2600");
    // Also reached by an empty name, so callers always get something to draw.
    return QStringLiteral("\u00B7");
}

} // namespace palvo
