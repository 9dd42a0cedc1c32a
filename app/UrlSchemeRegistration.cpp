/*
 * Makes Palvo the desktop's handler for palvo: links by writing a desktop entry and naming it as
 * the default in mimeapps.list. registerUrlScheme builds the entry, partly from the one already on
 * disk, and withDefault edits the text of the list. Both files go through writeIfDifferent, which
 * leaves a file alone when it already holds the right bytes.
 */
#include "app/UrlSchemeRegistration.h"

#include <QSaveFile>
#include "foundation/Log.h"
#include "foundation/OutsideFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace palvo {

namespace {

// Serves as the entry's file name and as the value in mimeapps.list, which must agree.
// palvoDesktopEntryId relies on the ending.
const QString kEntryName = QStringLiteral("verinalt.Palvo-url-handler.desktop");
const QString kMimeType = QStringLiteral("x-scheme-handler/palvo");

// The desktop's list of default applications, or the handler's entry, as on disk; empty
// when there is none or it is no regular file within the bound (said in the log).
QByteArray readAll(const QString& path)
{
    QString error;
    outside_files::Failure failure = outside_files::Failure::none;
    const std::optional<QByteArray> bytes = outside_files::read(path, outside_files::maximumDesktopFileBytes, &error, &failure);
    if (outside_files::isRefusal(failure))
        Logger(QStringLiteral("UrlScheme")).error(QStringLiteral("Refused %1").arg(error));
    return bytes.value_or(QByteArray());
}

bool writeIfDifferent(const QString& path, const QByteArray& contents)
{
    // The existence test is needed because readAll returns empty bytes for a missing file too.
    if (QFile::exists(path) && readAll(path) == contents)
        return true;
    // QSaveFile writes to a temporary file and puts it in place on commit, so readers never see
    // half a file. A failed write makes commit return false.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(contents);
    return file.commit();
}

// mimeapps.list with `kMimeType` set to our entry under [Default Applications].
QByteArray withDefault(const QByteArray& existing)
{
    QList<QByteArray> lines = existing.isEmpty() ? QList<QByteArray>() : existing.split('\n');
    // Trailing blank lines go and one newline is added at the end, so a list that is already right
    // comes out byte for byte the same and is not rewritten.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QByteArray entry = kMimeType.toUtf8() + '=' + kEntryName.toUtf8() + ';';
    int section = -1;
    // Runs to the end without a break, so the last section of that name is used.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == "[Default Applications]")
            section = i;
    if (section < 0) {
        if (!lines.isEmpty())
            lines << QByteArray();
        lines << "[Default Applications]" << entry;
    } else {
        int i = section + 1;
        bool replaced = false;
        // Stops at the next section header, so the same key in another section keeps its value.
        for (; i < lines.size() && !lines[i].trimmed().startsWith('['); ++i)
            if (lines[i].trimmed().startsWith(kMimeType.toUtf8() + '=')) {
                lines[i] = entry;
                replaced = true;
            }
        // Right below the header, where the line is sure to belong to this section.
        if (!replaced)
            lines.insert(section + 1, entry);
    }
    return lines.join('\n') + '\n';
}

} // namespace

QString palvoDesktopEntryId()
{
    // Cuts the eight characters of ".desktop".
    return kEntryName.chopped(8);
}

bool registerUrlScheme(const SessionProgram& program, const QString& dataHome, const QString& configHome)
{
    // An empty argument stands for the user's standard folder.
    const QString data = dataHome.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) : dataHome;
    const QString config = configHome.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : configHome;
    const QString applications = QDir(data).filePath(QStringLiteral("applications"));
    if (!QDir().mkpath(applications) || !QDir().mkpath(config))
        return false;
    const QString entryPath = QDir(applications).filePath(kEntryName);
    // Must be read before the entry is overwritten: programFor takes the program that the present
    // entry starts into account.
    const QString starts = programOfDesktopEntryExec(desktopEntryValue(readAll(entryPath), "Exec").value_or(QString()));
    // NoDisplay keeps the entry out of application menus, and %u is where the desktop puts the
    // clicked link.
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Palvo\nNoDisplay=true\nExec="
        + desktopEntryExecValue(program.programFor(starts), QStringLiteral("%u")).toUtf8() + "\nMimeType=" + kMimeType.toUtf8()
        + ";\nTerminal=false\n";
    const QString mimeapps = QDir(config).filePath(QStringLiteral("mimeapps.list"));
    // The entry comes first, and a failure there skips the second write, so the list is not
    // pointed at an entry that could not be written.
    const bool registered = writeIfDifferent(entryPath, entry)
        && writeIfDifferent(mimeapps, withDefault(readAll(mimeapps)));
    if (!registered)
        Logger(QStringLiteral("UrlScheme")).error(QStringLiteral("The palvo: URL handler could not be registered"));
    return registered;
}

} // namespace palvo
