/*
 * Turns a theme's colour record, a name or three channels, into a symbolic colour, and reads and
 * writes that record as JSON. A name is looked up when resolved() runs, not when the record is
 * read, so an unknown one survives a round trip through fromJson and toJson.
 */
#include "themes/ThemeColor.h"

#include "foundation/Json.h"

#include <QHash>

namespace palvo {

std::optional<SystemColor> namedThemeColor(const QString& name)
{
    // Built once, on the first call. Keys must be lower case, because the lookup lowers the name
    // it is given: "SystemBlue" finds systemblue.
    static const QHash<QString, SystemColor> colors {
        { QStringLiteral("accent"), SystemColor::controlAccent },
        { QStringLiteral("tint"), SystemColor::controlAccent },
        { QStringLiteral("controlaccent"), SystemColor::controlAccent },
        { QStringLiteral("label"), SystemColor::label },
        { QStringLiteral("secondarylabel"), SystemColor::secondaryLabel },
        { QStringLiteral("tertiarylabel"), SystemColor::tertiaryLabel },
        { QStringLiteral("quaternarylabel"), SystemColor::quaternaryLabel },
        { QStringLiteral("systemblue"), SystemColor::systemBlue },
        { QStringLiteral("systemred"), SystemColor::systemRed },
        { QStringLiteral("systemgreen"), SystemColor::systemGreen },
        { QStringLiteral("systemyellow"), SystemColor::systemYellow },
        { QStringLiteral("systemorange"), SystemColor::systemOrange },
        { QStringLiteral("systempurple"), SystemColor::systemPurple },
        { QStringLiteral("systempink"), SystemColor::systemPink },
        { QStringLiteral("systemteal"), SystemColor::systemTeal },
        { QStringLiteral("systemindigo"), SystemColor::systemIndigo },
        { QStringLiteral("systemmint"), SystemColor::systemMint },
        { QStringLiteral("systembrown"), SystemColor::systemBrown },
        { QStringLiteral("systemgray"), SystemColor::systemGray },
        { QStringLiteral("white"), SystemColor::white },
        { QStringLiteral("black"), SystemColor::black },
        { QStringLiteral("clear"), SystemColor::clear },
    };
    const auto it = colors.constFind(name.toLower());
    if (it == colors.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<SymbolicColor> ThemeColor::resolved() const
{
    // A known name wins over the channels; an unknown one falls through to them, so a name of
    // "foo" with r, g and b set still gives the RGB colour.
    if (name)
        if (auto system = namedThemeColor(*name))
            return SymbolicColor::system(*system);
    // All three channels are needed: r and g without b give no colour. The alpha is fixed at 1.
    if (r && g && b)
        return SymbolicColor::deviceRGB(*r, *g, *b, 1);
    return std::nullopt;
}

QJsonValue ThemeColor::toJson() const
{
    return JsonWriter()
        .setOptional(QStringLiteral("r"), r)
        .setOptional(QStringLiteral("g"), g)
        .setOptional(QStringLiteral("b"), b)
        .setOptional(QStringLiteral("name"), name);
}

ThemeColor ThemeColor::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(value, path);
    // The three channels share one type, so only the order of these reads keeps them apart.
    return { reader.optionalReal(QStringLiteral("r")), reader.optionalReal(QStringLiteral("g")),
        reader.optionalReal(QStringLiteral("b")), reader.optionalString(QStringLiteral("name")) };
}

} // namespace palvo
