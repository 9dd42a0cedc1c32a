/*
 * Installs the program from its build folder into the user's ~/.local and answers the questions an
 * install offer asks about folders and existing copies. installCopy has CMake write the files to a
 * staging folder inside the destination, then moveFilesInto renames them into place one by one and
 * undoes its steps when one fails. Functions that can fail return a message, with an empty string
 * meaning success. launch then starts the copy below the prefix through the launcher given at
 * construction.
 */
#include "platform/linux/LinuxApplicationInstallation.h"

#include "foundation/Localization.h"
#include "foundation/OutsideFiles.h"
#include "platform/linux/SessionProgram.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace palvo {

namespace {

// Copying the programs takes a second or two; a CMake that hangs must not hold start-up
// for ever.
constexpr int kInstallDeadlineMs = 10 * 60 * 1000;

QString userPrefix(const QString& home)
{
    return QDir(home).filePath(QStringLiteral(".local"));
}

// The CMake that configured the build folder, else the one on PATH.
QString cmakeOfBuildFolder(const QString& buildFolder)
{
    // A line such as "CMAKE_COMMAND:INTERNAL=/usr/bin/cmake" yields "/usr/bin/cmake". If that
    // program can no longer be run, the search falls through to PATH.
    if (const std::optional<QByteArray> cache
        = outside_files::read(QDir(buildFolder).filePath(QStringLiteral("CMakeCache.txt")), outside_files::maximumDesktopFileBytes)) {
        static const QByteArray key = "CMAKE_COMMAND:INTERNAL=";
        for (const QByteArray& line : cache->split('\n'))
            if (line.startsWith(key))
                if (const QString command = QString::fromUtf8(line.mid(key.size()).trimmed()); isRunnableProgram(command))
                    return command;
    }
    return QStandardPaths::findExecutable(QStringLiteral("cmake"));
}

QString renameFile(const QString& from, const QString& to)
{
    // rename replaces an existing target in one step but cannot cross file systems, which is why
    // the staging folder lies inside the destination.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    return QStringLiteral("Could not move %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
}

// The folders of `path`'s parent chain that do not exist yet, outermost first.
QStringList missingFolders(const QString& path)
{
    // With only /home/u/.local present, /home/u/.local/share/icons/a.png gives .local/share and
    // then .local/share/icons. The climb stops at the root at the latest, since that exists.
    QStringList missing;
    for (QString folder = QFileInfo(path).absolutePath(); !QFileInfo::exists(folder); folder = QFileInfo(folder).absolutePath())
        missing.prepend(folder);
    return missing;
}

} // namespace

LinuxApplicationInstallation::LinuxApplicationInstallation(QString program, QString home, Launcher launcher)
    : program_(std::move(program))
    , home_(std::move(home))
    , launcher_(std::move(launcher))
{
}

std::optional<QString> LinuxApplicationInstallation::bundlePath() const
{
    // A program that does not run from a build folder has nothing to install from, so it gives
    // none.
    if (buildFolderOfProgram(program_).isEmpty())
        return std::nullopt;
    return program_;
}

QStringList LinuxApplicationInstallation::applicationsFolders() const
{
    return { QDir(userPrefix(home_)).filePath(QStringLiteral("bin")), QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin") };
}

QStringList LinuxApplicationInstallation::installFolders() const
{
    return { userPrefix(home_) };
}

QString LinuxApplicationInstallation::destinationFor(const QString&, const QString& folder) const
{
    // The destination is the prefix itself, not a bundle inside it; programIn finds the program
    // below it.
    return folder;
}

QString LinuxApplicationInstallation::programIn(const QString& prefix)
{
    return QDir(prefix).filePath(QStringLiteral("bin/Palvo"));
}

bool LinuxApplicationInstallation::copyExists(const QString& destination) const
{
    // Only bin/Palvo decides; other files left in the prefix do not count as a copy.
    return QFileInfo(programIn(destination)).isFile();
}

bool LinuxApplicationInstallation::exists(const QString& path) const
{
    return QFileInfo::exists(path);
}

bool LinuxApplicationInstallation::isWritable(const QString& path) const
{
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

QString LinuxApplicationInstallation::createFolder(const QString& path)
{
    // mkpath also succeeds when the folder already exists.
    return QDir().mkpath(path) ? QString() : QStringLiteral("Could not create the folder %1").arg(path);
}

QString LinuxApplicationInstallation::installCopy(const QString& source, const QString& destination)
{
    const QString buildFolder = buildFolderOfProgram(source);
    if (buildFolder.isEmpty())
        return QStringLiteral("%1 does not lie in a build folder.").arg(source);
    const QString cmake = cmakeOfBuildFolder(buildFolder);
    if (cmake.isEmpty())
        return QStringLiteral("CMake, which installs Palvo from its build folder, was not found.");
    // Inside the prefix, so that every file moves into place by a rename.
    QTemporaryDir staging(QDir(destination).filePath(QStringLiteral(".palvo-install-XXXXXX")));
    if (!staging.isValid())
        return QStringLiteral("Could not make a staging folder in %1: %2").arg(destination, staging.errorString());

    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), staging.filePath(QStringLiteral("files")));
    install.setProcessEnvironment(environment);
    // Standard error stays readable because the failure message below is taken from it.
    install.setStandardOutputFile(QProcess::nullDevice());
    install.start(cmake, { QStringLiteral("--install"), buildFolder, QStringLiteral("--prefix"), destination });
    // Also false when CMake could not be started at all. The second wait lets the killed process
    // end before the staging folder is removed.
    if (!install.waitForFinished(kInstallDeadlineMs)) {
        install.kill();
        install.waitForFinished();
        return QStringLiteral("cmake --install did not finish: %1").arg(install.errorString());
    }
    if (install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(install.readAllStandardError()).trimmed();
        return QStringLiteral("cmake --install failed: %1").arg(output.section(u'\n', -1));
    }
    // DESTDIR puts the prefix's files below the staging folder at the prefix's own path.
    const QString staged = QDir::cleanPath(staging.filePath(QStringLiteral("files")) + destination);
    // Replaced files wait inside the staging folder, so they are deleted with it on return, after
    // any undo has put them back.
    return moveFilesInto(staged, destination, staging.filePath(QStringLiteral("replaced")));
}

QString LinuxApplicationInstallation::moveFilesInto(const QString& from, const QString& into, const QString& aside)
{
    // The list is complete before the first move, because the moves empty the tree being walked.
    // System entries are included so that links with a missing target are listed too.
    QStringList files;
    QDirIterator it(from, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(from).relativeFilePath(it.next());
    std::sort(files.begin(), files.end());

    // One step of the install, holding what undo needs to reverse it.
    struct Move {
        QString target;
        QString replaced; // where the file it replaced waits; empty when there was none
        bool moved = false;
    };
    QList<Move> moves;
    QStringList createdFolders;
    // Works backwards: a new file leaves its target before the replaced one returns to that name,
    // and inner folders go before outer ones. rmdir removes only empty folders, so one that has
    // gained other files stays. The reason passes through, so callers can return the result
    // directly.
    auto undo = [&](const QString& reason) {
        for (auto move = moves.crbegin(); move != moves.crend(); ++move) {
            if (move->moved)
                renameFile(move->target, QDir(from).filePath(QDir(into).relativeFilePath(move->target)));
            if (!move->replaced.isEmpty())
                renameFile(move->replaced, move->target);
        }
        for (auto folder = createdFolders.crbegin(); folder != createdFolders.crend(); ++folder)
            QDir().rmdir(*folder);
        return reason;
    };

    for (const QString& file : files) {
        const QString target = QDir(into).filePath(file);
        const QStringList missing = missingFolders(target);
        if (!missing.isEmpty()) {
            // The last entry is the innermost folder, and mkpath creates its parents along with
            // it.
            if (!QDir().mkpath(missing.last()))
                return undo(QStringLiteral("Could not create the folder %1").arg(missing.last()));
            createdFolders << missing;
        }
        Move move { target, {}, false };
        const QFileInfo existing(target);
        // exists() follows links and is false for a dangling one, hence the separate link check. A
        // link to a folder is moved aside as a link; only a real folder stops the install.
        if (existing.exists() || existing.isSymLink()) {
            if (existing.isDir() && !existing.isSymLink())
                return undo(QStringLiteral("A folder stands where %1 goes.").arg(target));
            const QString replaced = QDir(aside).filePath(file);
            QDir().mkpath(QFileInfo(replaced).absolutePath());
            if (const QString error = renameFile(target, replaced); !error.isEmpty())
                return undo(error);
            move.replaced = replaced;
        }
        // Recorded before the rename: if that fails, undo still restores the replaced file, while
        // moved is false and nothing is taken from the target.
        moves << move;
        if (const QString error = renameFile(QDir(from).filePath(file), target); !error.isEmpty())
            return undo(error);
        moves.last().moved = true;
    }
    return {};
}

void LinuxApplicationInstallation::launch(const QString& destination, std::function<void(QString)> completion)
{
    // Starts the installed program, not the one in the build folder that program_ names.
    launcher_(programIn(destination), std::move(completion));
}

InstallOfferTexts LinuxApplicationInstallation::texts() const
{
    return {
        .offerMessage = localized("Install Palvo?"),
        .offerInformative = localized("Palvo is running from its build folder. Installing it puts a copy in ~/.local, adds Palvo to your applications and keeps features like Open at Login working when the build folder changes or goes away."),
        .installButton = localized("Install"),
        .notNowButton = localized("Not Now"),
        .replaceMessage = localized("Replace the installed Palvo?"),
        .replaceInformative = localized("A copy of Palvo is already installed in ~/.local. Replacing it installs the copy you just opened in its place."),
        .replaceButton = localized("Replace"),
        .cancelButton = localized("Cancel"),
        .failureMessage = localized("Palvo could not be installed"),
        .noWritableFolder = QStringLiteral("Palvo could not find a writable folder to install into."),
        .createFolderFailure = QStringLiteral("Failed to create ~/.local: "),
    };
}

} // namespace palvo
