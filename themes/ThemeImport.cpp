/*
 * Unpacks a theme package into a work folder of its own, checks its manifest and id, and moves it
 * into the user themes folder. Unpacking works on that folder alone, while installing reads and
 * changes the ThemeManager; importTheme runs the two in a row, and importThemeInBackground splits
 * them between a queue and its completion step. UnpackedThemePackage carries the ownership of the
 * work folder from one to the other: the first removes it only on failure, the second in every
 * case. The id check, the message builder and the work folder naming serve the export as well.
 */
#include "themes/ThemeImport.h"

#include "foundation/Json.h"
#include "foundation/OutsideFiles.h"
#include "foundation/RunLoop.h"
#include "platform/linux/ZipArchive.h"
#include "themes/ThemeManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <limits>
#include <signal.h>
#include <unistd.h>

namespace palvo {

namespace {

const QString kImportManifestName = QStringLiteral("theme.json");

// The status reported when the archive cannot be unpacked or is refused.
constexpr int kUnpackFailureStatus = 1;

// Removes a file, a link (never what it points to) or a folder; failures are ignored.
void removeItemIgnoringErrors(const QString& path)
{
    // isDir() answers for the target of a link, so the link test has to come first; a link to a
    // folder is then removed itself and the folder behind it stays.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        QFile::remove(path);
    else
        QDir(path).removeRecursively();
}

// Removes the folder when it goes out of scope, unless released.
class FolderGuard {
public:
    explicit FolderGuard(QString path) : path_(std::move(path)) {}
    ~FolderGuard()
    {
        if (!path_.isEmpty())
            removeItemIgnoringErrors(path_);
    }
    // Not copyable, since two guards on one path would remove the folder while the other still
    // counts on it.
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;
    // Called once the folder belongs to someone else or has been renamed away; the empty path
    // makes the destructor do nothing.
    void release() { path_.clear(); }

private:
    QString path_;
};

bool hasManifest(const QString& folder)
{
    const QFileInfo info(QDir(folder).filePath(kImportManifestName));
    // A manifest that is a link does not count, in line with the scan in ThemeManager, which skips
    // such a folder; the package would install but never show up.
    return info.isFile() && !info.isSymLink();
}

std::optional<QString> findExtractedThemeFolder(const QString& workFolder)
{
    if (hasManifest(workFolder))
        return workFolder;
    // Exactly one visible folder may stand at the top. "neon/theme.json" beside a README.txt is
    // found, since loose files are not counted; two folders give none, even if just one of them
    // has a manifest.
    const QFileInfoList folders = QDir(workFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    if (folders.size() == 1 && hasManifest(folders.front().filePath()))
        return folders.front().filePath();
    return std::nullopt;
}

// Copies a folder of plain files and folders (what an unpacked package holds).
bool copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    // Hidden entries are copied too, so that the result matches what a rename would have moved,
    // apart from links, which are left out.
    for (const QFileInfo& child : QDir(from).entryInfoList(
             QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QString target = QDir(to).filePath(child.fileName());
        // Stops at the first failure and leaves what was copied so far; the caller removes the
        // partial folder.
        if (child.isDir() ? !copyFolder(child.filePath(), target) : !QFile::copy(child.filePath(), target))
            return false;
    }
    return true;
}

// For "neon" and "incoming" this gives ".neon.incoming-<uuid>". The leading dot keeps the folder
// out of the theme scan, and the uuid keeps it apart from leftovers of earlier runs.
QString hiddenSibling(const QString& folder, const QString& name, const char* purpose)
{
    return QDir(folder).filePath(QStringLiteral(".%1.%2-%3")
            .arg(name, QLatin1StringView(purpose), QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

// Whether the process `pid` runs (as any user).
bool processRuns(qint64 pid)
{
    // Signal 0 delivers nothing and only tests for existence; EPERM means the process exists but
    // may not be signalled. Zero and negative numbers would address process groups, and a number
    // too large for pid_t could turn into another process's id, so both are ruled out first.
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

QString newThemeWorkFolder(const QString& purpose)
{
    const QString prefix = QStringLiteral("palvo-theme-%1-").arg(purpose);
    const QDir temporary(QDir::tempPath());
    for (const QFileInfo& left : temporary.entryInfoList({ prefix + QLatin1Char('*') }, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden)) {
        bool numeric = false;
        // For "palvo-theme-import-4211-9F3A..." the part after the prefix is cut at its first "-",
        // giving 4211.
        const qint64 pid = left.fileName().mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&numeric);
        // A folder stays when its name holds no process number, when that process runs, or when
        // another user owns it. This process counts as running, so its own imports and exports
        // under way are not disturbed.
        if (!numeric || processRuns(pid) || left.ownerId() != ::getuid())
            continue;
        QDir(left.filePath()).removeRecursively();
    }
    return temporary.filePath(prefix + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

ThemeImportError ThemeImportError::extractionFailed(int status, const QString& detail)
{
    return { Kind::extractionFailed, archiveFailureDescription(QStringLiteral("Failed to extract theme archive"), status, detail) };
}

ThemeImportError ThemeImportError::invalidManifest(const QString& decodingDescription)
{
    return { Kind::invalidManifest, QStringLiteral("The theme manifest is invalid: ") + decodingDescription };
}

ThemeImportError ThemeImportError::invalidID(const QString& id)
{
    return { Kind::invalidID, QStringLiteral("The theme manifest id \"%1\" is not a valid identifier.").arg(id) };
}

ThemeImportError ThemeImportError::missingManifest()
{
    return { Kind::missingManifest, QStringLiteral("The theme archive does not contain a theme.json manifest.") };
}

QString archiveFailureDescription(const QString& lead, int status, const QString& detail)
{
    // A detail of " bad header\n" gives "Failed to extract theme archive (exit 1) (bad header).";
    // a blank detail leaves out the second pair of parentheses.
    const QString trimmed = detail.trimmed();
    QString text = QStringLiteral("%1 (exit %2)").arg(lead).arg(status);
    if (!trimmed.isEmpty())
        text += QStringLiteral(" (%1)").arg(trimmed);
    return text + QLatin1Char('.');
}

bool isValidThemeID(const QString& id)
{
    // The id is used as a folder name. A leading "." would hide that folder from the scan, and
    // refusing it also rules out "." and ".."; as "/" is not allowed below, an id is always a
    // single path component.
    if (id.isEmpty() || id.size() > 128 || id.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
            || u == '_' || u == '-';
        if (!allowed)
            return false;
    }
    return true;
}

UnpackedThemePackage unpackThemePackage(const QString& packagePath)
{
    const QString workFolder = newThemeWorkFolder(QStringLiteral("import"));
    if (!QDir().mkpath(workFolder))
        throw ThemeFileError(workFolder, QStringLiteral("The work folder could not be created"));
    // Set up as soon as the folder exists, so each throw below removes it.
    FolderGuard guard(workFolder);

    if (const auto failure = unpackZip(packagePath, workFolder))
        throw ThemeImportError::extractionFailed(kUnpackFailureStatus, *failure);
    const std::optional<QString> themeFolder = findExtractedThemeFolder(workFolder);
    if (!themeFolder)
        throw ThemeImportError::missingManifest();
    const QString manifestPath = QDir(*themeFolder).filePath(kImportManifestName);
    QString unreadable;
    // An empty result can mean a missing file or one that could not be read within maximumBytes.
    // The test for existence tells them apart, so the user sees either the missing manifest or the
    // reason for the failed read.
    const std::optional<QByteArray> bytes = outside_files::read(manifestPath, ThemeManifest::maximumBytes, &unreadable);
    if (!bytes && !QFileInfo::exists(manifestPath))
        throw ThemeImportError::missingManifest();
    if (!bytes)
        throw ThemeImportError::invalidManifest(unreadable);
    ThemeManifest manifest;
    try {
        manifest = ThemeManifest::decode(*bytes);
    } catch (const JsonError& error) {
        throw ThemeImportError::invalidManifest(error.description());
    }
    // Checked before anything is installed, because installUnpackedTheme builds paths from this
    // id.
    if (!isValidThemeID(manifest.id))
        throw ThemeImportError::invalidID(manifest.id);
    // From here on the caller owns the work folder and has to pass the package to
    // installUnpackedTheme, which removes it.
    guard.release();
    return { workFolder, *themeFolder, std::move(manifest) };
}

ThemeManifest installUnpackedTheme(ThemeManager& manager, const UnpackedThemePackage& package)
{
    FolderGuard workGuard(package.workFolder);
    const QString id = package.manifest.id;
    const QString themes = ThemeManager::userThemesDirectory();
    ThemeManager::ensureUserThemesDirectory();
    // An installed user copy of this id is replaced where it lies; otherwise the theme
    // gets a folder named after its id, or the first free variant of that name, so that
    // another theme in a folder of that name is never overwritten.
    QString destination;
    const auto& installed = manager.installedThemes.peek();
    // The folder of an installed theme need not be named after its id, so its recorded path is
    // used. A bundled theme of the same id is not replaced: the new copy goes into the user folder
    // and takes precedence after the rescan.
    if (const auto it = installed.find(id); it != installed.end() && !it->second.isBundled) {
        destination = it->second.folderPath();
    } else {
        destination = QDir(themes).filePath(id);
        // If Themes/neon holds a theme with another id, "neon" goes to Themes/neon-1. The link
        // test is separate because exists() is false for a link whose target is gone, though the
        // name is taken.
        for (int n = 1; QFileInfo::exists(destination) || QFileInfo(destination).isSymLink(); ++n)
            destination = QDir(themes).filePath(QStringLiteral("%1-%2").arg(id).arg(n));
    }

    // Remembered before deactivation, which clears the id. The active theme is switched off so
    // that no lookup resolves into its folder while that is being swapped.
    const bool wasActive = manager.activeThemeID.peek() == id;
    if (wasActive)
        manager.deactivateTheme();

    // The new folder first lands beside the destination (a hidden name the scan skips), so
    // that the last step is one rename on the same disk.
    const QString staging = hiddenSibling(themes, id, "incoming");
    // A rename fails when the temporary folder lies on another file system, so a copy is the
    // fallback. Only the copy can leave a partial folder, which is removed before the error is
    // thrown.
    if (!QDir().rename(package.themeFolder, staging) && !copyFolder(package.themeFolder, staging)) {
        removeItemIgnoringErrors(staging);
        throw ThemeFileError(destination, QStringLiteral("The theme could not be copied into place"));
    }
    FolderGuard stagingGuard(staging);

    // An earlier version is moved aside, not removed, until the new one is in place.
    QString aside;
    const QFileInfo existing(destination);
    if (existing.exists() || existing.isSymLink()) {
        aside = hiddenSibling(themes, id, "replaced");
        // On failure here the old theme still lies in its place, and the guard removes the staged
        // one.
        if (!QDir().rename(destination, aside))
            throw ThemeFileError(destination, QStringLiteral("The installed theme could not be replaced"));
    }
    // If this last rename fails, the old folder is moved back under its former name, and the guard
    // clears the staged one.
    if (!QDir().rename(staging, destination)) {
        if (!aside.isEmpty())
            QDir().rename(aside, destination);
        throw ThemeFileError(destination, QStringLiteral("The theme could not be moved into place"));
    }
    // The staging path has become the destination, so there is nothing left for the guard to
    // remove.
    stagingGuard.release();
    if (!aside.isEmpty())
        removeItemIgnoringErrors(aside);

    // The rescan has to come before activateTheme, which ignores an id that is not in
    // installedThemes. Because the theme was deactivated above, activating it counts as a real
    // change even though the id is the same.
    manager.reloadThemes();
    if (wasActive)
        manager.activateTheme(id);
    return package.manifest;
}

ThemeManifest importTheme(ThemeManager& manager, const QString& packagePath)
{
    return installUnpackedTheme(manager, unpackThemePackage(packagePath));
}

QString ThemeImportOutcome::errorDescription() const
{
    if (!error)
        return {};
    try {
        // Rethrowing is how the type behind an exception_ptr is reached. ThemeOperationError
        // derives from std::runtime_error, so its handler must stand first, or its text for the
        // user would be passed over for what().
        std::rethrow_exception(error);
    } catch (const ThemeOperationError& e) {
        return e.localizedDescription();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

void importThemeInBackground(const QString& packagePath, std::function<void(ThemeImportOutcome)> completion)
{
    // Carries the result from the queue to the completion step; either the package or the error is
    // set. Exceptions are stored rather than thrown, as they could not cross to the other thread
    // by themselves.
    struct Unpacked {
        std::optional<UnpackedThemePackage> package;
        std::exception_ptr error;
    };
    // Static, so all imports share this one queue instead of each starting its own.
    static const SerialQueue queue(QStringLiteral("verinalt.Palvo.ThemeImport"));
    queue.async(
        [packagePath] {
            Unpacked result;
            try {
                result.package = unpackThemePackage(packagePath);
            } catch (...) {
                result.error = std::current_exception();
            }
            return result;
        },
        [completion = std::move(completion)](Unpacked unpacked) {
            ThemeImportOutcome outcome;
            outcome.error = unpacked.error;
            // A package is present only when unpacking succeeded. An exception during installation
            // becomes the outcome's error, so `completion` is called on either path and has to
            // look at `error`.
            if (unpacked.package) {
                try {
                    outcome.manifest = installUnpackedTheme(ThemeManager::shared(), *unpacked.package);
                } catch (...) {
                    outcome.error = std::current_exception();
                }
            }
            completion(std::move(outcome));
        });
}

} // namespace palvo
