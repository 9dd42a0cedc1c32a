/*
 * Keeps Palvo's autostart entry: writes it, deletes it, and judges from the file on disk whether
 * the login item is on. The file is the only record, so a status call reads it afresh and sees
 * what another program changed in it. Registering and status both ask the session program which
 * path belongs in the entry, so that what one writes is what the other compares against.
 */
#include "platform/linux/XdgAutostartLoginItem.h"

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/OutsideFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace palvo {

namespace {

// The autostart entry as it is on disk; empty when there is none or it is no regular file
// within the bound (said in the log: a pipe or a device there is no entry of Palvo's).
QByteArray readEntry(const QString& path)
{
    QString error;
    outside_files::Failure failure = outside_files::Failure::none;
    const std::optional<QByteArray> bytes = outside_files::read(path, outside_files::maximumDesktopFileBytes, &error, &failure);
    if (outside_files::isRefusal(failure))
        Logger(QStringLiteral("LoginItem")).error(QStringLiteral("Refused the autostart entry: %1").arg(error));
    return bytes.value_or(QByteArray());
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
    // One arg call fills the one placeholder, so a percent sign inside the quoted program path is
    // not taken for another.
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
    // What is no regular file there (a pipe, a device) is no entry of Palvo's.
    const QByteArray text = readEntry(entryPath());
    if (outside_files::isRegularFile(entryPath())) {
        // Either key alone turns the entry off; an entry that lacks both counts as on.
        const bool disabled = desktopEntryValue(text, "Hidden") == QStringLiteral("true")
            || desktopEntryValue(text, "X-GNOME-Autostart-enabled") == QStringLiteral("false");
        if (!disabled) {
            const QString starts = entryProgram();
            // Enabled means that registering again would change nothing: if the entry starts A but
            // programFor(A) gives B, the answer is notFound even though A may still run.
            return isRunnableProgram(starts) && program_.programFor(starts) == starts ? LoginItemStatus::enabled : LoginItemStatus::notFound;
        }
    }
    return isRunnableProgram(program_.path) ? LoginItemStatus::notRegistered : LoginItemStatus::notFound;
}

bool XdgAutostartLoginItem::registerItem(QString* error)
{
    // The program of the present entry takes part in the choice, so it is read before the write
    // below replaces it.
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
    // The whole file is replaced, which also drops a Hidden=true and so turns a disabled entry on
    // again.
    return writeFileAtomically(entryPath(), desktopEntry(program), error);
}

bool XdgAutostartLoginItem::unregisterItem(QString* error)
{
    QFile file(entryPath());
    // No entry is already the wanted state, so unregistering twice succeeds.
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
