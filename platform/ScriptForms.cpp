/*
 * Recognises scripts by comparing text, not by parsing the language. A Finder script must begin
 * with the shared prologue; the rest is then tried against each form in turn, and the forms with a
 * path read it through the string literal reader.
 */
#include "platform/ScriptForms.h"

namespace palvo {

namespace {

// Spaces and line breaks count in this and the forms below: a change in how these scripts are
// written must be made here too, or they are no longer recognised.
const QString kFinderPrologue = QStringLiteral("tell application id \"com.apple.finder\" to launch\ntell application id \"com.apple.finder\"\n");

std::optional<QString> literalBetween(const QString& text, const QString& prefix, const QString& suffix)
{
    if (!text.startsWith(prefix))
        return std::nullopt;
    // The prefix ends with the opening quote, so its size is the position of the literal's first
    // character.
    auto literal = readScriptStringLiteral(text, prefix.size());
    // The remainder must equal the suffix exactly, so a script with further commands after the
    // path is rejected rather than half carried out.
    if (!literal || QStringView(text).mid(literal->second) != suffix)
        return std::nullopt;
    return literal->first;
}

} // namespace

std::optional<std::pair<QString, qsizetype>> readScriptStringLiteral(const QString& text, qsizetype pos)
{
    QString value;
    for (qsizetype i = pos; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The character after a backslash is taken as it is, so an escaped quote does not end the
        // literal: a\"b" read from 0 gives a"b and position 5.
        if (c == QLatin1Char('\\') && i + 1 < text.size())
            value += text.at(++i);
        else if (c == QLatin1Char('"'))
            return std::make_pair(value, i + 1);
        else
            value += c;
    }
    return std::nullopt;
}

std::optional<FinderScriptForm> recogniseFinderScript(const QString& source)
{
    if (!source.startsWith(kFinderPrologue))
        return std::nullopt;
    const QString body = source.mid(kFinderPrologue.size());
    if (auto path = literalBetween(body, QStringLiteral("    activate\n    reveal POSIX file \""), QStringLiteral("\nend tell")))
        return FinderScriptForm { FinderScriptForm::Kind::reveal, *path };
    if (auto path = literalBetween(body, QStringLiteral("    activate\n    open POSIX file \""), QStringLiteral("\nend tell")))
        return FinderScriptForm { FinderScriptForm::Kind::openFolder, *path };
    if (body == QStringLiteral("    count Finder windows\nend tell"))
        return FinderScriptForm { FinderScriptForm::Kind::countWindows, {} };
    if (body == QStringLiteral("    activate\n    open trash\nend tell"))
        return FinderScriptForm { FinderScriptForm::Kind::openTrash, {} };
    if (body == QStringLiteral("    activate\n    empty the trash\nend tell"))
        return FinderScriptForm { FinderScriptForm::Kind::emptyTrash, {} };
    return std::nullopt;
}

bool isSystemEventsProbe(const QString& source) { return source == QStringLiteral("tell application id \"com.apple.systemevents\" to get name"); }

} // namespace palvo
