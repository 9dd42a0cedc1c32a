#include "platform/linux/XdgAutostartLoginItem.h"

#include "foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace palvo {

namespace {

QByteArray readEntry(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem()
    : XdgAutostartLoginItem(defaultAutostartFolder(), SessionProgram::current())
{
}

XdgAutostartLoginItem::XdgAutostartLoginItem(QString autostartFolder, SessionProgram program)
    : folder_(std::move(autostartFolder))
    , program_(std::move(program))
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

QString XdgAutostartLoginItem::entryProgram() const
{
    return programOfDesktopEntryExec(desktopEntryValue(readEntry(entryPath()), "Exec").value_or(QString()));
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
                             .arg(desktopEntryExecValue(programPath));
    return text.toUtf8();
}

LoginItemStatus XdgAutostartLoginItem::status()
{
    if (QFile::exists(entryPath())) {
        const QByteArray text = readEntry(entryPath());
        const bool disabled = desktopEntryValue(text, "Hidden") == QStringLiteral("true")
            || desktopEntryValue(text, "X-GNOME-Autostart-enabled") == QStringLiteral("false");
        if (!disabled) {
            const QString starts = entryProgram();
            return isRunnableProgram(starts) && program_.programFor(starts) == starts ? LoginItemStatus::enabled : LoginItemStatus::notFound;
        }
    }
    return isRunnableProgram(program_.path) ? LoginItemStatus::notRegistered : LoginItemStatus::notFound;
}

bool XdgAutostartLoginItem::registerItem(QString* error)
{
    const QString program = program_.programFor(entryProgram());
    if (!isRunnableProgram(program)) {
        if (error)
            *error = QStringLiteral("The application was not found at %1").arg(program);
        return false;
    }
    if (!QDir().mkpath(folder_)) {
        if (error)
            *error = QStringLiteral("Could not create the folder %1").arg(folder_);
        return false;
    }
    return writeFileAtomically(entryPath(), desktopEntry(program), error);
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
