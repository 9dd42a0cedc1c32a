/*
 * Turns a program's path into the Exec text of a desktop entry and back, and decides which program
 * such an entry should start. Writing applies two layers, argument quoting and then string
 * escapes; reading removes them in the opposite order. The choice of program rests on whether this
 * process runs from a CMake build folder.
 */
#include "platform/linux/SessionProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace palvo {

namespace {

// One argument of an Exec key: quoted when it holds a reserved character, with the
// characters that stay special inside quotes escaped, and a literal "%" doubled.
QString quoteExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is written as "" because without quotes it would disappear from the line.
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString result;
    if (needsQuotes) {
        result += u'"';
        for (QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                result += u'\\';
            result += c;
        }
        result += u'"';
    } else {
        result = argument;
    }
    return result.replace(u'%', QStringLiteral("%%"));
}

// The escapes of a desktop entry's string values.
QString escapeStringValue(const QString& value)
{
    QString result;
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': result += QStringLiteral("\\\\"); break;
        case u'\n': result += QStringLiteral("\\n"); break;
        case u'\t': result += QStringLiteral("\\t"); break;
        case u'\r': result += QStringLiteral("\\r"); break;
        default: result += c;
        }
    }
    return result;
}

QString unescapeStringValue(const QString& value)
{
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == value.size()) {
            result += c;
            continue;
        }
        switch (value.at(++i).unicode()) {
        case u's': result += u' '; break;
        case u'n': result += u'\n'; break;
        case u't': result += u'\t'; break;
        case u'r': result += u'\r'; break;
        // Covers the doubled backslash, and drops the backslash before an unknown letter.
        default: result += value.at(i);
        }
    }
    return result;
}

} // namespace

SessionProgram SessionProgram::current()
{
    const QString program = QCoreApplication::applicationFilePath();
    return { program, buildFolderOfProgram(program).isEmpty() };
}

QString SessionProgram::programFor(const QString& entryProgram) const
{
    // Only a build-folder run gives way, and only to a program that can still be run.
    if (!installed && !entryProgram.isEmpty() && isRunnableProgram(entryProgram))
        return entryProgram;
    return path;
}

QString buildFolderOfProgram(const QString& program)
{
    if (program.isEmpty())
        return {};
    // The parent is worked out on the text alone: "/b/bin/Palvo" gives "/b/bin/..", cleaned to
    // "/b".
    const QString folder = QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/.."));
    return QFileInfo(QDir(folder).filePath(QStringLiteral("CMakeCache.txt"))).isFile() ? folder : QString();
}

bool isRunnableProgram(const QString& program)
{
    const QFileInfo info(program);
    return !program.isEmpty() && info.isFile() && info.isExecutable();
}

QString desktopEntryExecValue(const QString& program, const QString& fieldCode)
{
    // The order matters: "/opt/a$b" is quoted as "/opt/a\$b", then its backslash is doubled for
    // the file. The field code is added afterwards, outside the quotes, so its "%" stays single.
    QString value = escapeStringValue(quoteExecArgument(program));
    if (!fieldCode.isEmpty())
        value += u' ' + fieldCode;
    return value;
}

QString programOfDesktopEntryExec(const QString& value)
{
    const QString exec = unescapeStringValue(value).trimmed();
    QString argument;
    if (exec.startsWith(u'"')) {
        qsizetype i = 1;
        for (; i < exec.size() && exec.at(i) != u'"'; ++i) {
            // Steps over the backslash so that an escaped quote is taken as text and does not end
            // the argument.
            if (exec.at(i) == u'\\' && i + 1 < exec.size())
                ++i;
            argument += exec.at(i);
        }
        if (i == exec.size())
            return {}; // no closing quote
    } else {
        qsizetype end = 0;
        while (end < exec.size() && exec.at(end) != u' ' && exec.at(end) != u'\t')
            ++end;
        argument = exec.left(end);
    }
    argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    // A path is returned without checking that it exists; callers test that with
    // `isRunnableProgram`.
    if (argument.isEmpty() || argument.contains(u'/'))
        return argument;
    return QStandardPaths::findExecutable(argument);
}

std::optional<QString> desktopEntryValue(const QByteArray& text, const QByteArray& key)
{
    bool inMainGroup = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // Any other group header clears the flag, so an Exec line of a "[Desktop Action ...]"
            // group is not mistaken for the main one.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        // Splits at the first "=", so the value may contain more of them. The name must match
        // whole: "Name[de]" does not answer for "Name". The first match wins.
        const qsizetype equals = line.indexOf('=');
        if (!inMainGroup || equals < 0 || line.left(equals).trimmed() != key)
            continue;
        return QString::fromUtf8(line.mid(equals + 1).trimmed());
    }
    return std::nullopt;
}

} // namespace palvo
