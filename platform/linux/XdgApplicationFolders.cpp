// GIO first: its headers use names that Qt's keywords would otherwise replace.
#include <gio/gdesktopappinfo.h>

#include "platform/linux/XdgApplicationFolders.h"

#include "foundation/Log.h"
#include "foundation/OutsideFiles.h"
#include "foundation/RunLoop.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

namespace palvo {

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

const Logger& entriesLog()
{
    static const Logger log(QStringLiteral("XdgApplicationFolders"));
    return log;
}

// The application folders in order of precedence: the user's own first, then those of
// XDG_DATA_DIRS as listed. Relative paths are ignored, as the XDG base directory specification
// asks.
QStringList environmentFolders()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // Unset and empty look the same here, and both fall back to the default.
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders { QDir::cleanPath(dataHome + QStringLiteral("/applications")) };
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isRelativePath(dir))
            continue;
        // Cleaned before the comparison, so spellings of one folder count once:
        // `/usr/share/:/usr/share` gives `/usr/share/applications` a single time.
        const QString folder = QDir::cleanPath(dir + QStringLiteral("/applications"));
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

QDateTime birthOrInvalid(const QFileInfo& info)
{
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : QDateTime();
}

} // namespace

XdgApplicationFolders::XdgApplicationFolders()
    : folders_(environmentFolders())
{
}

XdgApplicationFolders::XdgApplicationFolders(QStringList folders)
    : folders_(std::move(folders))
{
}

// Always returns a value. When the file can't be read or parsed, the identifier and name stay
// empty while the file name and dates are still filled in, so a caller tells a usable entry by its
// `bundleIdentifier`.
FoundApplication XdgApplicationFolders::readEntry(const QString& path, const QString& desktopID)
{
    const QFileInfo info(path);
    // Read here rather than by GIO: only a regular file (a pipe would hold the scan
    // forever), and never more than an entry can need.
    QString error;
    const std::optional<QByteArray> data = outside_files::read(path, maximumEntryBytes, &error);
    // A file that vanished between the listing and the read is no error, so only one that still
    // exists is logged.
    if (!data && QFileInfo::exists(path))
        entriesLog().error(QStringLiteral("Left out the desktop entry %1: %2").arg(path, error));
    FoundApplication app = data ? readEntryData(*data, desktopID) : FoundApplication {};
    app.fileName = info.fileName();
    app.created = birthOrInvalid(info);
    app.modified = info.lastModified();
    return app;
}

// Parses the bytes of an entry without touching its file. `app` is filled in only after the last
// check, so each early return hands back an empty application.
FoundApplication XdgApplicationFolders::readEntryData(const QByteArray& data, const QString& desktopID)
{
    FoundApplication app;
    GKeyFile* keys = g_key_file_new();
    GDesktopAppInfo* entry = nullptr;
    // GIO also gives no entry for a key file that parses but doesn't describe an application it
    // can launch, for example one whose Type is not Application.
    if (g_key_file_load_from_data(keys, data.constData(), gsize(data.size()), G_KEY_FILE_NONE, nullptr))
        entry = g_desktop_app_info_new_from_keyfile(keys);
    // The entry holds its own reference to the key file, so this one can go whether or not an
    // entry was made.
    g_key_file_unref(keys);
    if (!entry)
        return app;
    // The name belongs to `entry`; it is copied into a QString before the entry is released below.
    const QString name = QString::fromUtf8(g_app_info_get_name(G_APP_INFO(entry)));
    // should_show covers NoDisplay and the OnlyShowIn/NotShowIn lists for this desktop.
    const bool hidden = g_desktop_app_info_get_is_hidden(entry) || !g_app_info_should_show(G_APP_INFO(entry));
    g_object_unref(entry);
    if (name.size() > maximumNameLength) {
        entriesLog().error(QStringLiteral("Left out the desktop entry %1: its name is longer than %2 characters").arg(desktopID).arg(maximumNameLength));
        return app;
    }
    app.bundleIdentifier = desktopID;
    app.displayName = name;
    app.hidden = hidden;
    return app;
}

// Lists the folder one level deep: desktop files become application entries, and each direct
// subfolder becomes one entry holding the applications of its whole tree. The status describes the
// listing as a whole, so `unreadable` can come with entries when only some subfolder was closed.
ApplicationFolderListing XdgApplicationFolders::list(const QString& folderPath) const
{
    ApplicationFolderListing listing;
    const QFileInfo folderInfo(folderPath);
    if (!folderInfo.exists()) {
        listing.status = ApplicationFolderListing::Status::missing;
        return listing;
    }
    const QDir folder(folderPath);
    // Reading a directory gives its names, but reaching the files behind them takes the execute
    // permission, so both are needed.
    if (!folderInfo.isDir() || !folderInfo.isReadable() || !folderInfo.isExecutable()) {
        listing.status = ApplicationFolderListing::Status::unreadable;
        return listing;
    }
    listing.status = ApplicationFolderListing::Status::listed;
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : entries) {
        if (info.isFile() && info.fileName().endsWith(desktopSuffix)) {
            ApplicationFolderEntry entry;
            entry.kind = ApplicationFolderEntry::Kind::application;
            entry.fileName = info.fileName();
            entry.application = readEntry(info.filePath(), info.fileName().chopped(desktopSuffix.size()));
            listing.entries.append(entry);
            continue;
        }
        if (!info.isDir())
            continue;
        if (!info.isReadable() || !info.isExecutable()) {
            // The closed subfolder gets no entry, but the scan goes on with its siblings.
            listing.status = ApplicationFolderListing::Status::unreadable;
            continue;
        }
        ApplicationFolderEntry entry;
        entry.kind = ApplicationFolderEntry::Kind::subfolder;
        entry.fileName = info.fileName();
        entry.displayName = info.fileName();
        // Whole tree, hidden items included; sorted so that repeated scans agree.
        QStringList relativePaths;
        // Links to directories inside the tree are not followed, which keeps a link to a parent
        // from looping.
        QDirIterator it(info.filePath(), QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo child(it.next());
            if (child.isDir()) {
                if (!child.isReadable() || !child.isExecutable())
                    listing.status = ApplicationFolderListing::Status::unreadable;
                continue;
            }
            if (child.fileName().endsWith(desktopSuffix))
                relativePaths.append(folder.relativeFilePath(child.filePath()));
        }
        relativePaths.sort();
        for (const QString& relative : relativePaths) {
            // The identifier is the path below `folderPath` with dashes for slashes, as the
            // desktop entry specification forms it: `kde/tools/edit.desktop` becomes
            // `kde-tools-edit`.
            QString desktopID = relative.chopped(desktopSuffix.size());
            desktopID.replace(QLatin1Char('/'), QLatin1Char('-'));
            entry.applications.append(readEntry(folder.filePath(relative), desktopID));
        }
        // Appended even when no application was found in it, so an empty subfolder is still
        // listed.
        listing.entries.append(entry);
    }
    return listing;
}

// Calls `changed` from the event loop of the thread that called this, which therefore has to run
// one. When the path is not a directory or can't be watched, the result is an empty `Cancellable`
// and `changed` is never called.
Cancellable XdgApplicationFolders::watch(const QString& folderPath, std::function<void()> changed)
{
    if (!QFileInfo(folderPath).isDir())
        return {};
    auto watcher = std::make_shared<QFileSystemWatcher>();
    if (!watcher->addPath(folderPath))
        return {};
    // The handler doesn't capture `watcher`: a shared pointer held by the watcher's own connection
    // would keep it alive forever.
    QObject::connect(watcher.get(), &QFileSystemWatcher::directoryChanged, watcher.get(), [changed = std::move(changed)](const QString&) {
        if (changed)
            changed();
    });
    // This closure keeps the watcher alive after the return. Cancelling removes the paths, which
    // ends the notifications even while the closure still exists.
    return Cancellable([watcher] { watcher->removePaths(watcher->directories()); });
}

} // namespace palvo
