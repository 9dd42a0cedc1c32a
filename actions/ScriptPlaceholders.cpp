/*
 * Finds `{{name}}` placeholders in AppleScript text and replaces them with input values. `names`
 * and `namesOutsideStrings` report what a script uses, the latter with the help of a small scanner
 * that tells string contents from code and comments. `fill` escapes each value for use within a
 * string literal, which is why a placeholder outside quotes matters.
 */
#include "actions/ScriptPlaceholders.h"

#include "actions/AppleScriptService.h"

#include <QRegularExpression>

#include <algorithm>

namespace palvo::placeholders {

namespace {

const QRegularExpression& pattern()
{
    // Built once and shared by the functions below. Spaces are not allowed within the braces, so
    // `{{ name }}` is ordinary text.
    static const QRegularExpression expression(QStringLiteral("\\{\\{([A-Za-z0-9_]+)\\}\\}"));
    return expression;
}

// For each character of the script: whether it lies inside a double-quoted string.
QList<bool> insideStrings(const QString& script)
{
    // The delimiting quotes themselves stay false; only what stands between them is marked.
    QList<bool> inside(script.size(), false);
    enum class State { code, string, lineComment, blockComment } state = State::code;
    int blockDepth = 0;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < script.size() ? script.at(i + 1) : QChar();
        switch (state) {
        case State::code:
            if (c == QLatin1Char('"')) {
                state = State::string;
            } else if ((c == QLatin1Char('-') && next == QLatin1Char('-')) || c == QLatin1Char('#')) {
                state = State::lineComment;
            } else if (c == QLatin1Char('(') && next == QLatin1Char('*')) {
                state = State::blockComment;
                blockDepth = 1;
                // Steps over the star, so that `(*)` is not taken for an opening and a closing at
                // once.
                ++i;
            }
            break;
        case State::string:
            // A backslash is consumed together with the character after it, so an escaped quote
            // does not end the string.
            if (c == QLatin1Char('\\')) {
                inside[i] = true;
                if (i + 1 < script.size())
                    inside[++i] = true;
            } else if (c == QLatin1Char('"')) {
                state = State::code;
            } else {
                inside[i] = true;
            }
            break;
        case State::lineComment:
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                state = State::code;
            break;
        case State::blockComment:
            if (c == QLatin1Char('(') && next == QLatin1Char('*')) {
                // Block comments nest: `(* a (* b *) c *)` takes the depth through 1, 2, 1, 0, and
                // code resumes only at 0.
                ++blockDepth;
                ++i;
            } else if (c == QLatin1Char('*') && next == QLatin1Char(')')) {
                ++i;
                if (--blockDepth == 0)
                    state = State::code;
            }
            break;
        }
    }
    return inside;
}

} // namespace

// Keeps the order of appearance and any repeats.
QStringList names(const QString& script)
{
    QStringList result;
    for (auto it = pattern().globalMatch(script); it.hasNext();)
        result.append(it.next().captured(1));
    return result;
}

QStringList namesOutsideStrings(const QString& script)
{
    const QList<bool> inside = insideStrings(script);
    QStringList result;
    for (auto it = pattern().globalMatch(script); it.hasNext();) {
        const auto match = it.next();
        // Counts as enclosed only if its every character, braces included, lies within a string.
        bool enclosed = true;
        for (qsizetype i = match.capturedStart(0); i < match.capturedEnd(0); ++i)
            enclosed = enclosed && inside.at(i);
        if (!enclosed && !result.contains(match.captured(1)))
            result.append(match.captured(1));
    }
    std::sort(result.begin(), result.end());
    return result;
}

QString fill(const QString& script, const QList<CatalogInputKey>& inputs, const CatalogActionContext& context)
{
    QString result;
    result.reserve(script.size());
    qsizetype copied = 0;
    for (auto it = pattern().globalMatch(script); it.hasNext();) {
        const auto match = it.next();
        const QString name = match.captured(1);
        const auto key = std::find_if(inputs.begin(), inputs.end(), [&](CatalogInputKey input) { return rawValue(input) == name; });
        // An unknown name leaves `copied` where it was, so the placeholder's text is carried over
        // unchanged by the next copy.
        if (key == inputs.end())
            continue;
        // If `a` is an input, `x "{{a}}" y` matches from 3 to 8: the first three characters are
        // copied, then the value, and the rest follows from 8. Inserted values are not searched
        // for placeholders, since matching runs over `script`.
        result += QStringView(script).mid(copied, match.capturedStart(0) - copied);
        result += AppleScriptService::escapeForString(context.input(*key));
        copied = match.capturedEnd(0);
    }
    result += QStringView(script).mid(copied);
    return result;
}

} // namespace palvo::placeholders
