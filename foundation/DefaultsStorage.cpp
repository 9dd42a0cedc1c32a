// Where the user defaults' domains are stored: property-list files in a folder (read,
// written atomically under a lock, watched for outside changes), or memory for tests.

#include "foundation/UserDefaults.h"

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/OutsideFiles.h"
#include "foundation/RunLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QThread>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace palvo {

namespace {

const Logger& storageLog()
{
    static const Logger logger(QStringLiteral("UserDefaults"));
    return logger;
}

} // namespace

// ---- DefaultsStorage ----

namespace {

void applyChanges(PlistValue::Dictionary& values, const PlistValue::Dictionary& changes)
{
    for (const auto& [key, value] : changes) {
        if (value.isValid())
            values[key] = value;
        else
            values.erase(key);
    }
}

} // namespace

std::optional<PlistValue::Dictionary> DefaultsStorage::merge(const QString& domain, const PlistValue::Dictionary& changes,
    const PlistValue::Dictionary& held)
{
    PlistValue::Dictionary values = reread(domain).value_or(held);
    applyChanges(values, changes);
    if (!save(domain, values))
        return std::nullopt;
    return values;
}

Cancellable DefaultsStorage::watch(const QString&, std::function<void()>)
{
    return {};
}

// ---- FileDefaultsStorage ----

// One folder watch for every watched domain of the storage. A change in the folder
// (a file renamed over a domain's file, written in place, a lock taken) asks every
// watched domain to read itself again on the next turn of the main loop, once per
// burst of changes; a domain whose values did not change does nothing.
struct FileDefaultsStorage::Watcher {
    QFileSystemWatcher files;
    std::map<int, std::pair<QString, std::function<void()>>> listeners;
    int nextID = 0;
    bool pending = false;
};

// What a domain's file holds: its values (empty when there is no file), or none with the
// reason it cannot be read.
struct FileDefaultsStorage::Reading {
    std::optional<PlistValue::Dictionary> values;
    QString reason;
    // Refused before any read, and never read again: no regular file (a pipe, a socket, a
    // device, or a link to one), or one over the bound.
    bool refused = false;
    // No regular file: kept aside as it lies (a link as the link), never followed.
    bool notRegularFile = false;
};

FileDefaultsStorage::FileDefaultsStorage(QString folder, UnreadableFileRetry retry)
    : folder_(std::move(folder))
    , retry_(std::move(retry))
{
}

FileDefaultsStorage::~FileDefaultsStorage() = default;

QString FileDefaultsStorage::pathFor(const QString& domain) const
{
    return QDir(folder_).filePath(domain + QStringLiteral(".plist"));
}

namespace {

// The reason in a message that names the file already: "not a regular file (a named
// pipe)" rather than "<path> is not a regular file (a named pipe)".
QString reasonWithoutPath(const QString& error, const QString& path)
{
    for (const QString& lead : { path + QStringLiteral(" is "), path + QStringLiteral(": ") })
        if (error.startsWith(lead))
            return error.mid(lead.size());
    return error;
}

} // namespace

FileDefaultsStorage::Reading FileDefaultsStorage::readFile(const QString& domain, bool settle)
{
    const QString path = pathFor(domain);
    // A file known to be unreadable and stuck is not waited for again.
    const int attempts = settle && !stuck_.contains(domain) ? std::max(1, retry_.attempts) : 1;
    Reading reading;
    for (int attempt = 1;; ++attempt) {
        // Opened without waiting and read only as a regular file within the bound: a
        // pipe, a device or a socket in its place (or a link to one) would hold the main
        // thread for good or fill the memory.
        QString error;
        outside_files::Failure failure = outside_files::Failure::none;
        const std::optional<QByteArray> bytes = outside_files::read(path, plist::kMaxDocumentBytes, &error, &failure);
        if (failure == outside_files::Failure::missing) { // a link to no file counts as no file
            stuck_.remove(domain);
            reading.values = PlistValue::Dictionary();
            return reading;
        }
        if (bytes) {
            const auto value = plist::parse(*bytes, &reading.reason);
            if (value && value->isDictionary()) {
                stuck_.remove(domain);
                reading.values = value->dictionary();
                return reading;
            }
            if (value)
                reading.reason = QStringLiteral("not a dictionary");
        } else {
            reading.reason = reasonWithoutPath(error, path);
            // What is no file, or far too large, stays so: it is not waited for.
            if (failure == outside_files::Failure::notRegularFile || failure == outside_files::Failure::tooLarge) {
                reading.refused = true;
                reading.notRegularFile = failure == outside_files::Failure::notRegularFile;
                return reading;
            }
        }
        if (attempt >= attempts)
            return reading;
        if (retry_.pause)
            retry_.pause(attempt);
    }
}

namespace {

// Where an unreadable preferences file went.
struct KeptAside {
    QString file; // the file the domain's path names
    QString path; // its new name
    bool moved = false; // renamed away, rather than given a second name
};

// Keeps the file `path` names (through its links) under a new name beside it:
// "<name>.unreadable-<time>". `inPlace`: the file keeps its own name too, until a write
// replaces it, so that the domain never goes without a file; otherwise, and where the
// file system has no second names, it moves. What is no regular file (a pipe, a device)
// is not followed: the path itself, a link to it included, is what is kept aside, so
// that nothing is ever written beside a device or over it.
std::optional<KeptAside> keepAside(const QString& path, bool inPlace, bool regularFile)
{
    const std::optional<QString> file = regularFile ? followSymbolicLinks(path) : std::optional(QFileInfo(path).absoluteFilePath());
    if (!file)
        return std::nullopt;
    const QString base = *file + QStringLiteral(".unreadable-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = base + QStringLiteral("~%1").arg(n);
    const QByteArray from = QFile::encodeName(*file);
    const QByteArray to = QFile::encodeName(aside);
    if (inPlace && ::link(from.constData(), to.constData()) == 0)
        return KeptAside { *file, aside, false };
    if (::rename(from.constData(), to.constData()) == 0)
        return KeptAside { *file, aside, true };
    return std::nullopt;
}

} // namespace

bool FileDefaultsStorage::writeFile(const QString& domain, const PlistValue::Dictionary& values, const Reading& stored)
{
    const QString path = pathFor(domain);
    const auto failed = [&](const QString& error) {
        storageLog().error(QStringLiteral("Cannot write %1: %2. The changes stay in memory and are written with the next one").arg(path, error));
        failing_.insert(domain);
        return false;
    };
    // Nothing the user had is written over unread: a file that could be kept aside
    // nowhere stays as it is.
    if (!stored.values && stuck_.contains(domain))
        return false;
    const QByteArray bytes = plist::toXml(PlistValue(values));
    // A file that would be refused when read back is never written.
    if (bytes.size() > plist::kMaxDocumentBytes)
        return failed(QStringLiteral("the preferences would take %1 bytes, more than the %2 a preferences file may hold")
                          .arg(bytes.size())
                          .arg(plist::kMaxDocumentBytes));
    // A link to a pipe or a device is replaced, not followed (the writer's own rule).
    AtomicFileWriter writer(path);
    if (const auto mode = keptModes_.find(domain); mode != keptModes_.end())
        writer.setModeForNewFile(*mode);
    if (!writer.writeTemporary(bytes))
        return failed(writer.errorString());
    std::optional<KeptAside> aside;
    if (!stored.values) {
        aside = keepAside(path, true, !stored.notRegularFile);
        if (!aside) {
            storageLog().error(QStringLiteral("Preferences file %1 is unreadable (%2) and cannot be kept aside: it is left as it is, never "
                                       "written over, and the changes stay in memory")
                            .arg(path, stored.reason));
            stuck_.insert(domain);
            return false;
        }
    }
    if (!writer.commit()) {
        if (aside && aside->moved) // back where it was, for the next attempt to find
            ::rename(QFile::encodeName(aside->path).constData(), QFile::encodeName(aside->file).constData());
        return failed(writer.errorString());
    }
    if (aside)
        storageLog().error(QStringLiteral("Preferences file %1 is unreadable (%2): kept it as %3 and wrote the %4 values in use in its place")
                        .arg(path, stored.reason, aside->path)
                        .arg(values.size()));
    ++writes_;
    keptModes_.remove(domain);
    refusedLogged_.remove(domain);
    if (failing_.remove(domain))
        storageLog().info(QStringLiteral("Wrote %1 again; every change kept since the failed write is saved").arg(path));
    return true;
}

namespace {

// Holds the domain's lock file for one read-modify-write. A lock left by a process that
// died is taken over once it is older than the stale time.
class DomainFileLock {
public:
    explicit DomainFileLock(const QString& path)
        : lock_(path + QStringLiteral(".lock"))
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The lock reads a held lock file to see whether its process still runs: a pipe
        // or a device in its place would hold this thread for good.
        if (const std::optional<QString> refusal = outside_files::specialFile(path + QStringLiteral(".lock"))) {
            storageLog().error(QStringLiteral("Cannot take the lock of %1: %2; writing without it").arg(path, *refusal));
            return;
        }
        lock_.setStaleLockTime(10000);
        if (!lock_.tryLock(5000))
            storageLog().error(QStringLiteral("Cannot take the lock of %1 (error %2); writing without it").arg(path).arg(int(lock_.error())));
    }

private:
    QLockFile lock_;
};

} // namespace

PlistValue::Dictionary FileDefaultsStorage::load(const QString& domain)
{
    std::lock_guard lock(mutex_);
    if (const Reading reading = readFile(domain, true); reading.values)
        return *reading.values;
    // Read once more under the writers' lock, so that a file another writer has just
    // replaced is not moved away.
    const QString path = pathFor(domain);
    DomainFileLock fileLock(path);
    const Reading reading = readFile(domain, false);
    if (reading.values)
        return *reading.values;
    if (stuck_.contains(domain))
        return {};
    if (const auto aside = keepAside(path, false, !reading.notRegularFile)) {
        // The file that takes its place keeps its permissions (a private one stays private).
        struct stat info {};
        if (aside->moved && ::lstat(QFile::encodeName(aside->path).constData(), &info) == 0 && S_ISREG(info.st_mode))
            keptModes_.insert(domain, info.st_mode & 0777);
        storageLog().error(QStringLiteral("Preferences file %1 is unreadable (%2): moved it to %3; these preferences start empty")
                        .arg(path, reading.reason, aside->path));
        return {};
    }
    storageLog().error(QStringLiteral("Preferences file %1 is unreadable (%2) and cannot be moved aside: these preferences start empty "
                               "and the file is left as it is, never written over")
                    .arg(path, reading.reason));
    stuck_.insert(domain);
    return {};
}

std::optional<PlistValue::Dictionary> FileDefaultsStorage::reread(const QString& domain)
{
    std::lock_guard lock(mutex_);
    Reading reading = readFile(domain, false);
    // A file replaced by a pipe or a device while the domain is in use: said once, and
    // the values in use stay (the next write keeps it aside).
    if (reading.refused && !refusedLogged_.contains(domain)) {
        refusedLogged_.insert(domain);
        storageLog().error(QStringLiteral("Preferences file %1 is not read (%2); the values in use stay").arg(pathFor(domain), reading.reason));
    } else if (reading.values) {
        refusedLogged_.remove(domain);
    }
    return std::move(reading.values);
}

bool FileDefaultsStorage::save(const QString& domain, const PlistValue::Dictionary& values)
{
    std::lock_guard lock(mutex_);
    DomainFileLock fileLock(pathFor(domain));
    return writeFile(domain, values, readFile(domain, true));
}

std::optional<PlistValue::Dictionary> FileDefaultsStorage::merge(const QString& domain, const PlistValue::Dictionary& changes,
    const PlistValue::Dictionary& held)
{
    std::lock_guard lock(mutex_);
    DomainFileLock fileLock(pathFor(domain));
    const Reading stored = readFile(domain, true);
    PlistValue::Dictionary values = stored.values.value_or(held);
    applyChanges(values, changes);
    if (!writeFile(domain, values, stored))
        return std::nullopt;
    return values;
}

Cancellable FileDefaultsStorage::watch(const QString& domain, std::function<void()> changed)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return {};
    std::lock_guard lock(mutex_);
    if (!watcher_) {
        QDir().mkpath(folder_);
        watcher_ = std::make_shared<Watcher>();
        watcher_->files.addPath(folder_);
        std::weak_ptr<Watcher> weak = watcher_;
        auto somethingChanged = [weak] {
            auto watcher = weak.lock();
            if (!watcher || watcher->pending)
                return;
            watcher->pending = true;
            postToMain([weak] {
                auto watcher = weak.lock();
                if (!watcher)
                    return;
                watcher->pending = false;
                std::vector<std::function<void()>> calls;
                for (const auto& [id, listener] : watcher->listeners) {
                    // A file replaced by a rename is a new file: watch it again.
                    if (QFile::exists(listener.first) && !watcher->files.files().contains(listener.first))
                        watcher->files.addPath(listener.first);
                    calls.push_back(listener.second);
                }
                for (const auto& call : calls)
                    call();
            });
        };
        QObject::connect(&watcher_->files, &QFileSystemWatcher::directoryChanged, &watcher_->files, somethingChanged);
        QObject::connect(&watcher_->files, &QFileSystemWatcher::fileChanged, &watcher_->files, somethingChanged);
    }
    const QString path = pathFor(domain);
    if (QFile::exists(path))
        watcher_->files.addPath(path);
    const int id = watcher_->nextID++;
    watcher_->listeners.emplace(id, std::make_pair(path, std::move(changed)));
    std::weak_ptr<Watcher> weak = watcher_;
    return Cancellable([weak, id] {
        if (auto watcher = weak.lock())
            watcher->listeners.erase(id);
    });
}

// ---- MemoryDefaultsStorage ----

PlistValue::Dictionary MemoryDefaultsStorage::load(const QString& domain)
{
    std::lock_guard lock(mutex_);
    return domains_.value(domain);
}

bool MemoryDefaultsStorage::save(const QString& domain, const PlistValue::Dictionary& values)
{
    std::lock_guard lock(mutex_);
    domains_.insert(domain, values);
    saves_[domain] += 1;
    return true;
}

void MemoryDefaultsStorage::setDomain(const QString& domain, PlistValue::Dictionary values)
{
    std::lock_guard lock(mutex_);
    domains_.insert(domain, std::move(values));
}

PlistValue::Dictionary MemoryDefaultsStorage::stored(const QString& domain) const
{
    std::lock_guard lock(mutex_);
    return domains_.value(domain);
}

int MemoryDefaultsStorage::saveCount(const QString& domain) const
{
    std::lock_guard lock(mutex_);
    return saves_.value(domain);
}

} // namespace palvo
