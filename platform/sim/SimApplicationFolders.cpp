/*
 * Keeps the simulated applications as one flat list of bundle paths and works out each folder
 * listing from it on demand. The list starts from the desktop's set-up; install and remove change
 * it under the mutex and then have notify post the callbacks of those watching the bundle's parent
 * folder. A status set for a folder outranks its contents: unless it is listed, the listing comes
 * back without entries. Setting a status tells no watcher.
 */
#include "platform/sim/SimApplicationFolders.h"

#include "foundation/RunLoop.h"
#include "platform/sim/SimDesktop.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace palvo {

namespace {

// Works on the text of the path, so the bundle need not exist on disk: "/Applications/Notes.app"
// gives "/Applications".
QString parentOf(const QString& path) { return QFileInfo(path).path(); }

FoundApplication found(const SimApplicationFolders::App& app)
{
    const QString fileName = QFileInfo(app.path).fileName();
    FoundApplication result;
    result.fileName = fileName;
    // Only a name ending in ".app" carries an identifier and a display name; anything else is
    // reported by file name and dates. Without a display name of its own, "Notes.app" loses its
    // last four characters and shows as "Notes".
    if (fileName.endsWith(QStringLiteral(".app"))) {
        result.bundleIdentifier = app.bundleIdentifier;
        result.displayName = app.displayName.isEmpty() ? fileName.chopped(4) : app.displayName;
    }
    result.created = app.created;
    result.modified = app.modified;
    return result;
}

} // namespace

SimApplicationFolders::SimApplicationFolders(const SimDesktop& desktop)
{
    for (const SimAppSetup& setup : desktop.installedApplications()) {
        // The identifier is dereferenced below, both as the stored value and as the last resort
        // for a path, so a set-up without one can't be taken in.
        if (!setup.bundleIdentifier)
            continue;
        App app;
        // A set-up without a URL gets a path made from its name, or from its identifier if it has
        // no name either: the name "Notes" gives "/Applications/Notes.app".
        app.path = setup.bundleURL ? setup.bundleURL->toLocalFile()
                                   : QStringLiteral("/Applications/%1.app").arg(setup.name.value_or(*setup.bundleIdentifier));
        app.bundleIdentifier = *setup.bundleIdentifier;
        app.displayName = setup.name.value_or(QString());
        apps_.append(app);
    }
}

QString SimApplicationFolders::homeApplicationsPath() { return QDir::homePath() + QStringLiteral("/Applications"); }

QStringList SimApplicationFolders::folderPaths() const
{
    return { QStringLiteral("/Applications"), QStringLiteral("/System/Applications"), homeApplicationsPath() };
}

ApplicationFolderListing SimApplicationFolders::list(const QString& folderPath) const
{
    std::lock_guard lock(mutex_);
    ApplicationFolderListing listing;
    // A folder nobody set a status for counts as listed, so an unknown path yields an empty
    // listing and no error.
    listing.status = statuses_.value(folderPath, ApplicationFolderListing::Status::listed);
    if (listing.status != ApplicationFolderListing::Status::listed)
        return listing;

    // Entries come in name order, as a directory listing of this desktop's file system.
    QList<App> apps = apps_;
    // Sorts a copy, as the stored order must not change in a const method. The grouping below
    // depends on this order: paths that share a sub-folder's prefix end up next to each other. The
    // comparison goes by character code, so "Zed.app" comes before "alpha.app".
    std::stable_sort(apps.begin(), apps.end(), [](const App& a, const App& b) { return a.path < b.path; });
    // The closing slash keeps out siblings whose names merely begin alike, such as "/Applications
    // Old/Notes.app" when listing "/Applications".
    const QString prefix = folderPath + QLatin1Char('/');
    for (const App& app : apps) {
        if (!app.path.startsWith(prefix))
            continue;
        const QString relative = app.path.mid(prefix.size());
        const qsizetype slash = relative.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            ApplicationFolderEntry entry;
            entry.kind = ApplicationFolderEntry::Kind::application;
            entry.fileName = relative;
            entry.application = found(app);
            listing.entries.append(entry);
            continue;
        }
        const QString subfolder = relative.left(slash);
        // Applications inside another application's bundle are never found.
        const QString inner = relative.mid(slash + 1);
        // Takes the folders between the sub-folder and the application, dropping the last piece.
        // For "Utilities/Host.app/Contents/Helper.app" these are "Host.app" and "Contents", and
        // the first of them rules Helper out.
        const QStringList enclosing = inner.split(QLatin1Char('/')).mid(0, inner.count(QLatin1Char('/')));
        if (std::any_of(enclosing.cbegin(), enclosing.cend(), [](const QString& part) { return part.endsWith(QStringLiteral(".app")); }))
            continue;
        // Looking at the last entry is enough because of the sort: a sub-folder's applications
        // arrive in one run, and the first of them opens the entry.
        if (listing.entries.isEmpty() || listing.entries.last().kind != ApplicationFolderEntry::Kind::subfolder
            || listing.entries.last().fileName != subfolder) {
            ApplicationFolderEntry entry;
            entry.kind = ApplicationFolderEntry::Kind::subfolder;
            entry.fileName = subfolder;
            entry.displayName = subfolder;
            listing.entries.append(entry);
        }
        // Deeper levels are flattened into the first one: "Utilities/Tools/Probe.app" is added to
        // "Utilities".
        listing.entries.last().applications.append(found(app));
    }
    return listing;
}

Cancellable SimApplicationFolders::watch(const QString& folderPath, std::function<void()> changed)
{
    {
        std::lock_guard lock(mutex_);
        // A folder outside folderPaths, or one marked missing, can't be watched: the callback is
        // dropped and the caller gets an empty Cancellable.
        if (!folderPaths().contains(folderPath) || statuses_.value(folderPath) == ApplicationFolderListing::Status::missing)
            return {};
    }
    auto shared = std::make_shared<std::function<void()>>(std::move(changed));
    watchers_->append({ folderPath, shared });
    // The weak pointer lets the handle outlive this object, when cancelling does nothing. Watches
    // are told apart by the callback's pointer, so two on the same folder cancel independently.
    return Cancellable([weak = std::weak_ptr<QList<Watcher>>(watchers_), shared] {
        if (auto watchers = weak.lock())
            watchers->removeIf([&](const Watcher& watcher) { return watcher.changed == shared; });
    });
}

int SimApplicationFolders::watcherCount(const QString& folderPath) const
{
    return static_cast<int>(std::count_if(watchers_->cbegin(), watchers_->cend(), [&](const Watcher& watcher) { return watcher.folder == folderPath; }));
}

void SimApplicationFolders::install(App app)
{
    // Copied first, because app is moved from before notify needs its path.
    const QString path = app.path;
    {
        std::lock_guard lock(mutex_);
        // An application already at this path is replaced, so installing twice leaves one entry.
        apps_.removeIf([&](const App& existing) { return existing.path == path; });
        apps_.append(std::move(app));
    }
    notify(path);
}

void SimApplicationFolders::remove(const QString& path)
{
    {
        std::lock_guard lock(mutex_);
        apps_.removeIf([&](const App& existing) { return existing.path == path; });
    }
    // Watchers are told even if no application had this path.
    notify(path);
}

void SimApplicationFolders::setStatus(const QString& folderPath, ApplicationFolderListing::Status status)
{
    std::lock_guard lock(mutex_);
    statuses_.insert(folderPath, status);
}

void SimApplicationFolders::notify(const QString& bundlePath)
{
    const QString folder = parentOf(bundlePath);
    for (const Watcher& watcher : *watchers_) {
        if (watcher.folder != folder)
            continue;
        // Posted with a weak pointer, so a callback destroyed before its turn is skipped. Locking
        // it keeps it alive through its own call, even if it cancels its watch.
        postToMain([weak = std::weak_ptr<std::function<void()>>(watcher.changed)] {
            if (auto changed = weak.lock())
                (*changed)();
        });
    }
}

} // namespace palvo
