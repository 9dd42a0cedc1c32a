#include "foundation/UserDefaults.h"

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QThread>

#include <cstdio>
#include <map>

#include <unistd.h>

namespace palvo {

namespace {

const Logger& log()
{
    static const Logger logger(QStringLiteral("UserDefaults"));
    return logger;
}

struct Domains {
    std::mutex mutex;
    std::shared_ptr<DefaultsStorage> storage;
    std::map<QString, std::unique_ptr<UserDefaults>> open;
};

Domains& domains()
{
    static Domains* instance = new Domains; // lives as long as the process
    return *instance;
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

FileDefaultsStorage::Reading FileDefaultsStorage::readFile(const QString& domain, bool settle)
{
    const QString path = pathFor(domain);
    // A file known to be unreadable and stuck is not waited for again.
    const int attempts = settle && !stuck_.contains(domain) ? std::max(1, retry_.attempts) : 1;
    Reading reading;
    for (int attempt = 1;; ++attempt) {
        QFile file(path);
        if (!QFileInfo::exists(path)) { // a link to no file counts as no file
            stuck_.remove(domain);
            reading.values = PlistValue::Dictionary();
            return reading;
        }
        if (file.open(QIODevice::ReadOnly)) {
            const auto value = plist::parse(file.readAll(), &reading.reason);
            if (value && value->isDictionary()) {
                stuck_.remove(domain);
                reading.values = value->dictionary();
                return reading;
            }
            if (value)
                reading.reason = QStringLiteral("not a dictionary");
        } else {
            reading.reason = file.errorString();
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
// file system has no second names, it moves.
std::optional<KeptAside> keepAside(const QString& path, bool inPlace)
{
    const std::optional<QString> file = followSymbolicLinks(path);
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
        log().error(QStringLiteral("Cannot write %1: %2. The changes stay in memory and are written with the next one").arg(path, error));
        failing_.insert(domain);
        return false;
    };
    // Nothing the user had is written over unread: a file that could be kept aside
    // nowhere stays as it is.
    if (!stored.values && stuck_.contains(domain))
        return false;
    AtomicFileWriter writer(path);
    if (!writer.writeTemporary(plist::toXml(PlistValue(values))))
        return failed(writer.errorString());
    std::optional<KeptAside> aside;
    if (!stored.values) {
        aside = keepAside(path, true);
        if (!aside) {
            log().error(QStringLiteral("Preferences file %1 is unreadable (%2) and cannot be kept aside: it is left as it is, never "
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
        log().error(QStringLiteral("Preferences file %1 is unreadable (%2): kept it as %3 and wrote the %4 values in use in its place")
                        .arg(path, stored.reason, aside->path)
                        .arg(values.size()));
    ++writes_;
    if (failing_.remove(domain))
        log().info(QStringLiteral("Wrote %1 again; every change kept since the failed write is saved").arg(path));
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
        lock_.setStaleLockTime(10000);
        if (!lock_.tryLock(5000))
            log().error(QStringLiteral("Cannot take the lock of %1 (error %2); writing without it").arg(path).arg(int(lock_.error())));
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
    if (const auto aside = keepAside(path, false)) {
        log().error(QStringLiteral("Preferences file %1 is unreadable (%2): moved it to %3; these preferences start empty")
                        .arg(path, reading.reason, aside->path));
        return {};
    }
    log().error(QStringLiteral("Preferences file %1 is unreadable (%2) and cannot be moved aside: these preferences start empty "
                               "and the file is left as it is, never written over")
                    .arg(path, reading.reason));
    stuck_.insert(domain);
    return {};
}

std::optional<PlistValue::Dictionary> FileDefaultsStorage::reread(const QString& domain)
{
    std::lock_guard lock(mutex_);
    return readFile(domain, false).values;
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

// ---- UserDefaults ----

struct UserDefaults::Observers {
    std::map<int, std::function<void(const QStringList&)>> calls;
    int nextID = 0;
};

UserDefaults::UserDefaults(QString domain, std::shared_ptr<DefaultsStorage> storage)
    : domain_(std::move(domain))
    , storage_(std::move(storage))
    , values_(storage_->load(domain_))
    , observers_(std::make_shared<Observers>())
{
    watch_ = storage_->watch(domain_, [this] { takeInOutsideChanges(); });
}

UserDefaults::~UserDefaults()
{
    watch_.cancel();
    observers_->calls.clear();
    synchronize();
    if (writeScheduled_)
        *writeScheduled_ = false;
}

UserDefaults& UserDefaults::standard() { return domain(QString::fromLatin1(kApplicationDomain)); }

UserDefaults& UserDefaults::domain(const QString& name)
{
    auto& d = domains();
    std::lock_guard lock(d.mutex);
    auto& slot = d.open[name];
    if (!slot) {
        if (!d.storage)
            d.storage = std::make_shared<FileDefaultsStorage>(paths::preferencesDirectory());
        slot = std::make_unique<UserDefaults>(name, d.storage);
    }
    return *slot;
}

void UserDefaults::setStorage(std::shared_ptr<DefaultsStorage> storage)
{
    auto& d = domains();
    std::lock_guard lock(d.mutex);
    d.storage = std::move(storage);
}

std::shared_ptr<DefaultsStorage> UserDefaults::storage()
{
    auto& d = domains();
    std::lock_guard lock(d.mutex);
    if (!d.storage)
        d.storage = std::make_shared<FileDefaultsStorage>(paths::preferencesDirectory());
    return d.storage;
}

void UserDefaults::synchronizeAll()
{
    auto& d = domains();
    std::lock_guard lock(d.mutex);
    for (auto& [name, defaults] : d.open) {
        defaults->synchronize();
        std::lock_guard domainLock(defaults->mutex_);
        if (!defaults->changedKeys_.isEmpty()) {
            QStringList keys(defaults->changedKeys_.cbegin(), defaults->changedKeys_.cend());
            keys.sort();
            log().error(QStringLiteral("Could not save %1 changed values of %2: %3").arg(keys.size()).arg(name, keys.join(QStringLiteral(", "))));
        }
    }
}

void UserDefaults::resetForTesting()
{
    std::map<QString, std::unique_ptr<UserDefaults>> closing;
    {
        auto& d = domains();
        std::lock_guard lock(d.mutex);
        closing.swap(d.open);
    }
    closing.clear(); // each writes its pending changes as it goes
}

PlistValue UserDefaults::object(const QString& key) const
{
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    return it == values_.end() ? PlistValue() : it->second;
}

bool UserDefaults::objectExists(const QString& key) const { return object(key).isValid(); }
std::optional<bool> UserDefaults::boolValue(const QString& key) const { return object(key).asBool(); }
std::optional<qint64> UserDefaults::integer(const QString& key) const { return object(key).asInteger(); }
std::optional<double> UserDefaults::real(const QString& key) const { return object(key).asReal(); }
std::optional<QString> UserDefaults::string(const QString& key) const { return object(key).asString(); }
std::optional<QByteArray> UserDefaults::data(const QString& key) const { return object(key).asData(); }
std::optional<QDateTime> UserDefaults::date(const QString& key) const { return object(key).asDate(); }
std::optional<QStringList> UserDefaults::stringList(const QString& key) const { return object(key).asStringList(); }

std::optional<PlistValue::Array> UserDefaults::array(const QString& key) const
{
    PlistValue value = object(key);
    if (!value.isArray())
        return std::nullopt;
    return value.array();
}

std::optional<PlistValue::Dictionary> UserDefaults::dictionary(const QString& key) const
{
    PlistValue value = object(key);
    if (!value.isDictionary())
        return std::nullopt;
    return value.dictionary();
}

void UserDefaults::set(const QString& key, const PlistValue& value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        values_[key] = value;
        changedKeys_.insert(key);
    }
    scheduleWrite();
}

void UserDefaults::remove(const QString& key)
{
    {
        std::lock_guard lock(mutex_);
        if (values_.erase(key) == 0)
            return;
        changedKeys_.insert(key);
    }
    scheduleWrite();
}

void UserDefaults::scheduleWrite()
{
    if (!RunLoop::isInstalled()) {
        writeNow();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (writeScheduled_ && *writeScheduled_)
            return;
        writeScheduled_ = std::make_shared<bool>(true);
    }
    std::weak_ptr<bool> flag = writeScheduled_;
    postToMain([this, flag] {
        auto scheduled = flag.lock();
        if (!scheduled || !*scheduled)
            return; // the domain went away (and wrote itself) meanwhile
        *scheduled = false;
        writeNow();
    });
}

void UserDefaults::writeNow()
{
    PlistValue::Dictionary changes;
    PlistValue::Dictionary held;
    QSet<QString> keys;
    {
        std::lock_guard lock(mutex_);
        if (changedKeys_.isEmpty())
            return;
        keys.swap(changedKeys_);
        for (const QString& key : keys) {
            const auto it = values_.find(key);
            changes[key] = it == values_.end() ? PlistValue() : it->second;
        }
        held = values_;
    }
    const std::optional<PlistValue::Dictionary> written = storage_->merge(domain_, changes, held);
    if (!written) {
        // Nothing reached the storage: the keys stay to be written with the next change.
        std::lock_guard lock(mutex_);
        changedKeys_.unite(keys);
        return;
    }
    takeIn(*written);
}

void UserDefaults::synchronize() { writeNow(); }

void UserDefaults::reload()
{
    writeNow();
    const std::optional<PlistValue::Dictionary> stored = storage_->reread(domain_);
    if (!stored)
        return;
    {
        // The caller asked for what the storage holds: changes it did not take are given
        // up here, so that a failed write is seen as one.
        std::lock_guard lock(mutex_);
        if (!changedKeys_.isEmpty()) {
            QStringList keys(changedKeys_.cbegin(), changedKeys_.cend());
            keys.sort();
            log().error(QStringLiteral("%1 changed values of %2 did not reach the storage and give way to what it holds: %3")
                            .arg(keys.size())
                            .arg(domain_, keys.join(QStringLiteral(", "))));
            changedKeys_.clear();
        }
    }
    takeIn(*stored);
}

void UserDefaults::takeInOutsideChanges()
{
    if (const std::optional<PlistValue::Dictionary> stored = storage_->reread(domain_))
        takeIn(*stored);
}

void UserDefaults::takeIn(const PlistValue::Dictionary& stored)
{
    QStringList changed;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, value] : stored) {
            if (changedKeys_.contains(key))
                continue;
            const auto it = values_.find(key);
            if (it != values_.end() && it->second == value)
                continue;
            values_[key] = value;
            changed.append(key);
        }
        for (auto it = values_.begin(); it != values_.end();) {
            if (!changedKeys_.contains(it->first) && stored.find(it->first) == stored.end()) {
                changed.append(it->first);
                it = values_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (changed.isEmpty())
        return;
    std::vector<std::function<void(const QStringList&)>> calls;
    for (const auto& [id, call] : observers_->calls)
        calls.push_back(call);
    for (const auto& call : calls)
        call(changed);
}

Cancellable UserDefaults::observeOutsideChanges(std::function<void(const QStringList& keys)> changed)
{
    const int id = observers_->nextID++;
    observers_->calls.emplace(id, std::move(changed));
    std::weak_ptr<Observers> weak = observers_;
    return Cancellable([weak, id] {
        if (auto observers = weak.lock())
            observers->calls.erase(id);
    });
}

PlistValue::Dictionary UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(mutex_);
    return values_;
}

} // namespace palvo
