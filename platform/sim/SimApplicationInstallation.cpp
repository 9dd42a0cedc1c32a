/*
 * Plays out the installation of an application on sets of path strings, without touching a disk.
 * The steps report failure as an error text and success as an empty string. Each step that can be
 * made to fail writes itself to operations before looking up whether it should, so the record
 * includes failed attempts. installCopy chains the private steps copy, moveToTrash and rename, and
 * clears its staging path whenever one of them fails.
 */
#include "platform/sim/SimApplicationInstallation.h"

#include "foundation/Localization.h"

#include <QDir>
#include <QFileInfo>

namespace palvo {

SimApplicationInstallation::SimApplicationInstallation(QString bundlePath, QString homePath)
    : bundle(std::move(bundlePath))
    , home(std::move(homePath))
{
    // The home folder's "Applications" is in neither set at first, so it neither exists nor is
    // writable until createFolder or a direct change to the sets adds it.
    paths = { bundle, QStringLiteral("/Applications") };
    writableFolders = { QStringLiteral("/Applications") };
}

QStringList SimApplicationInstallation::applicationsFolders() const
{
    return { QStringLiteral("/Applications"), home + QStringLiteral("/Applications") };
}

QString SimApplicationInstallation::destinationFor(const QString& bundlePath, const QString& folder) const
{
    // Keeps the bundle's own name: "/Volumes/Palvo/Palvo.app" with the folder "/Applications"
    // gives "/Applications/Palvo.app".
    return QDir(folder).filePath(QFileInfo(bundlePath).fileName());
}

QString SimApplicationInstallation::fail(const QString& operation) const
{
    // Goes by the bare name of the operation, so "copy" in failingOperations fails every copy,
    // whatever its paths, until it is taken out again.
    return failingOperations.contains(operation) ? QStringLiteral("The %1 failed.").arg(operation) : QString();
}

QString SimApplicationInstallation::createFolder(const QString& path)
{
    operations << QStringLiteral("createFolder ") + path;
    if (QString error = fail(QStringLiteral("createFolder")); !error.isEmpty())
        return error;
    // Adds this one path and not its parents. Both are sets, so creating a folder twice changes
    // nothing more.
    paths.insert(path);
    writableFolders.insert(path);
    return {};
}

QString SimApplicationInstallation::installCopy(const QString& source, const QString& destination)
{
    const bool replaces = exists(destination);
    const QString staging = destination + QStringLiteral(".palvo-incoming");
    // Clears what an earlier attempt may have left under the staging name. With nothing there, it
    // leaves no record.
    remove(staging);
    if (const QString error = copy(source, staging); !error.isEmpty()) {
        remove(staging);
        return error;
    }
    // A first installation skips the Trash and records only a copy and a rename; a replacement
    // records copy, trash and rename, in that order. If the Trash refuses, the installed copy is
    // still in place and only the staging one goes.
    if (replaces) {
        if (const QString error = moveToTrash(destination); !error.isEmpty()) {
            remove(staging);
            return error;
        }
    }
    // By now a replaced copy is already in the Trash, and it stays there if the rename fails.
    if (const QString error = rename(staging, destination); !error.isEmpty()) {
        remove(staging);
        return error;
    }
    return {};
}

QString SimApplicationInstallation::copy(const QString& source, const QString& destination)
{
    operations << QStringLiteral("copy %1 %2").arg(source, destination);
    if (QString error = fail(QStringLiteral("copy")); !error.isEmpty())
        return error;
    // The source has to be in paths. The constructor puts the application's own bundle there; any
    // other source must be added before it can be copied.
    if (!paths.contains(source))
        return QStringLiteral("The file doesn’t exist.");
    paths.insert(destination);
    return {};
}

QString SimApplicationInstallation::moveToTrash(const QString& path)
{
    operations << QStringLiteral("trash ") + path;
    if (QString error = fail(QStringLiteral("trash")); !error.isEmpty())
        return error;
    paths.remove(path);
    trash << path;
    return {};
}

QString SimApplicationInstallation::rename(const QString& source, const QString& destination)
{
    operations << QStringLiteral("rename %1 %2").arg(source, destination);
    if (QString error = fail(QStringLiteral("rename")); !error.isEmpty())
        return error;
    // remove returns false for a path that wasn't there, so this one call both checks the source
    // and takes it away. A forced failure returns earlier and leaves both paths as they were.
    if (!paths.remove(source))
        return QStringLiteral("The file doesn’t exist.");
    paths.insert(destination);
    return {};
}

void SimApplicationInstallation::remove(const QString& path)
{
    // Unlike the other steps, this one is recorded only if there was something to remove, and it
    // can't be made to fail.
    if (paths.remove(path))
        operations << QStringLiteral("remove ") + path;
}

void SimApplicationInstallation::launch(const QString& destination, std::function<void(QString)> completion)
{
    operations << QStringLiteral("launch ") + destination;
    // A launch that is set to fail is still listed here. The completion, which may be empty, runs
    // before launch returns, so callers must be ready for it within their own call.
    launched << destination;
    if (completion)
        completion(fail(QStringLiteral("launch")));
}

InstallOfferTexts SimApplicationInstallation::texts() const
{
    // Designated initializers must follow the order in which the struct declares its fields. The
    // last text ends in a colon and a space, ready for an error to follow.
    return {
        .offerMessage = localized("Move Palvo to Applications?"),
        .offerInformative = localized("Palvo works best from the Applications folder. Moving it there avoids running from a disk image or temporary location and makes features like Open at Login reliable."),
        .installButton = localized("Move to Applications"),
        .notNowButton = localized("Not Now"),
        .replaceMessage = localized("Replace existing Palvo in Applications?"),
        .replaceInformative = localized("An existing copy of Palvo is already in Applications. Replacing it moves that copy to the Trash and keeps the copy you just opened."),
        .replaceButton = localized("Replace"),
        .cancelButton = localized("Cancel"),
        .failureMessage = localized("Palvo could not move to Applications"),
        .noWritableFolder = QStringLiteral("Palvo could not find a writable Applications folder."),
        .createFolderFailure = QStringLiteral("Failed to create ~/Applications: "),
    };
}

} // namespace palvo
