#include "platform/linux/XdgAutostartLoginItem.h"

#include "foundation/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace palvo {

namespace {

// One argument of an Exec key: quoted when it holds a reserved character, with the
// characters that stay special inside quotes escaped, and a literal "%" doubled so it
// is never taken for a field code.
QString quoteExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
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

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem()
    : XdgAutostartLoginItem(defaultAutostartFolder(), QCoreApplication::applicationFilePath())
{
}

XdgAutostartLoginItem::XdgAutostartLoginItem(QString autostartFolder, QString programPath)
    : folder_(std::move(autostartFolder))
    , program_(std::move(programPath))
{
}

QString XdgAutostartLoginItem::defaultAutostartFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("autostart"));
}

QString XdgAutostartLoginItem::entryPath() const
{
    return QDir(folder_).filePath(QStringLiteral("palvo.desktop"));
}

bool XdgAutostartLoginItem::programExists() const
{
    const QFileInfo info(program_);
    return !program_.isEmpty() && info.isFile() && info.isExecutable();
}

QByteArray XdgAutostartLoginItem::desktopEntry(const QString& programPath)
{
    const QString text = QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Palvo\n"
        "Exec=%1\n"
        "Terminal=false\n"
        "NoDisplay=true\n"
        "X-GNOME-Autostart-enabled=true\n")
                             .arg(escapeStringValue(quoteExecArgument(programPath)));
    return text.toUtf8();
}

LoginItemStatus XdgAutostartLoginItem::status()
{
    QFile file(entryPath());
    if (file.open(QIODevice::ReadOnly)) {
        bool inMainGroup = false;
        bool disabled = false;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith('[')) {
                inMainGroup = line == "[Desktop Entry]";
                continue;
            }
            if (!inMainGroup)
                continue;
            const qsizetype equals = line.indexOf('=');
            if (equals < 0)
                continue;
            const QByteArray key = line.left(equals).trimmed();
            const QByteArray value = line.mid(equals + 1).trimmed();
            if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
                disabled = true;
        }
        if (!disabled)
            return LoginItemStatus::enabled;
    }
    return programExists() ? LoginItemStatus::notRegistered : LoginItemStatus::notFound;
}

bool XdgAutostartLoginItem::registerItem(QString* error)
{
    if (!programExists()) {
        if (error)
            *error = QStringLiteral("The application was not found at %1").arg(program_);
        return false;
    }
    if (!QDir().mkpath(folder_)) {
        if (error)
            *error = QStringLiteral("Could not create the folder %1").arg(folder_);
        return false;
    }
    return writeFileAtomically(entryPath(), desktopEntry(program_), error);
}

bool XdgAutostartLoginItem::unregisterItem(QString* error)
{
    QFile file(entryPath());
    if (!file.exists())
        return true;
    if (!file.remove()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace palvo
