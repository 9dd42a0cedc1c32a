/*
 * Keeps preference domains open for the whole process, each with an in-memory copy of its stored
 * values that answers every read. A change updates the copy and marks its key as pending; with a
 * run loop installed, one posted job then merges all pending keys into the storage. What the merge
 * or a reread returns passes through takeIn, which updates the copy and tells observers which keys
 * differ. A domain's mutex covers its values and pending keys and is released before the storage
 * or an observer is called.
 */
#include "foundation/UserDefaults.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace palvo {

namespace {

const Logger& log()
{
    static const Logger logger(QStringLiteral("UserDefaults"));
    return logger;
}

struct Domains {
    // Guards both members below. Callers keep plain references to the domains, which stay valid
    // until resetForTesting.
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

// ---- UserDefaults ----

struct UserDefaults::Observers {
    // Ordered by id, so observers are called in the order they registered.
    std::map<int, std::function<void(const QStringList&)>> calls;
    int nextID = 0;
};

UserDefaults::UserDefaults(QString domain, std::shared_ptr<DefaultsStorage> storage)
    : domain_(std::move(domain))
    , storage_(std::move(storage))
    , values_(storage_->load(domain_))
    , observers_(std::make_shared<Observers>())
{
    // The callback uses the values and observers set up above, so watching starts last.
    watch_ = storage_->watch(domain_, [this] { takeInOutsideChanges(); });
}

UserDefaults::~UserDefaults()
{
    // The watch and the observers go first, so that outside changes brought in by the final write
    // are reported to nobody. Lowering the flag afterwards makes a write still in the queue return
    // before it touches this object.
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
        // The lock is held while the domain loads, so loading must not open another domain: the
        // mutex is not recursive.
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
    // Domains already open keep the storage they were created with. Null brings back the file
    // storage at the next request.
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
    // A write takes in what other programs wrote meanwhile, and the observers of those
    // changes read their preferences again, opening domains: the domains write with the
    // list of them let go. They stay open until the process ends.
    std::vector<std::pair<QString, UserDefaults*>> open;
    {
        auto& d = domains();
        std::lock_guard lock(d.mutex);
        for (auto& [name, defaults] : d.open)
            open.emplace_back(name, defaults.get());
    }
    for (auto& [name, defaults] : open) {
        defaults->synchronize();
        std::lock_guard domainLock(defaults->mutex_);
        // Keys left here after synchronize() include those whose merge failed and put them back.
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
        // Only the swap needs the lock; the destructors call the storage, which should not happen
        // while other callers wait for the list.
        closing.swap(d.open);
    }
    closing.clear(); // each writes its pending changes as it goes
}

PlistValue UserDefaults::object(const QString& key) const
{
    // The value is copied out under the lock, so the caller may keep it while other threads change
    // the domain. An invalid value means that the key is absent.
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
    // An invalid value stands for absence, so setting one is a removal.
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
        // The key stays pending without a value, which is how writeNow recognises a removal.
        // Removing an absent key has returned before this and causes no write.
        changedKeys_.insert(key);
    }
    scheduleWrite();
}

void UserDefaults::scheduleWrite()
{
    // Without a loop a posted job would be dropped, or abort the process if none was ever
    // installed, so the change is written at once.
    if (!RunLoop::isInstalled()) {
        writeNow();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Three changes made before the job runs queue a single write, which picks up all three.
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
        // The flag is already down, so a change that an observer makes during this write queues
        // another one.
        writeNow();
    });
}

// Takes the pending keys and a snapshot of the values under the lock, then merges them without it.
// With nothing pending it returns early and does not look at the storage.
void UserDefaults::writeNow()
{
    PlistValue::Dictionary changes;
    PlistValue::Dictionary held;
    QSet<QString> keys;
    {
        std::lock_guard lock(mutex_);
        if (changedKeys_.isEmpty())
            return;
        // Emptying the set here lets a key that changes again during the merge become pending
        // anew, so takeIn leaves its newer value alone.
        keys.swap(changedKeys_);
        for (const QString& key : keys) {
            const auto it = values_.find(key);
            // After setting a to 1 and removing b, `changes` holds a = 1 and b = an invalid value,
            // which marks the removal.
            changes[key] = it == values_.end() ? PlistValue() : it->second;
        }
        held = values_;
    }
    const std::optional<PlistValue::Dictionary> written = storage_->merge(domain_, changes, held);
    if (!written) {
        // Nothing reached the storage: the keys stay to be written with the next change.
        std::lock_guard lock(mutex_);
        // United rather than assigned, to keep keys that changed during the merge. The values need
        // no restoring: values_ still has the latest ones.
        changedKeys_.unite(keys);
        return;
    }
    takeIn(*written);
}

void UserDefaults::synchronize() { writeNow(); }

void UserDefaults::reload()
{
    // Pending changes go out first, so that the reread below includes them. If the reread fails,
    // the copy and any pending keys stay as they are.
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
            // Must come before takeIn, which would otherwise skip these keys and keep the unsaved
            // values.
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

// Makes the copy equal to `stored` except for pending keys. With a = 1, b = 2, c = 3 in memory, b
// pending and a = 5, b = 9 stored, a becomes 5, b stays 2, c is erased, and observers are told of
// a and c.
void UserDefaults::takeIn(const PlistValue::Dictionary& stored)
{
    QStringList changed;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, value] : stored) {
            // This also covers a pending removal: the key is missing from values_ and would
            // otherwise come back from the storage.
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
    // Observers are called from a copy and without the lock, so they may read or set values and
    // add or cancel observers. One cancelled during the round is still called in it.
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
    // The token holds the list weakly, so cancelling after the domain is gone does nothing. Ids
    // are not reused, so it cannot remove a later observer.
    std::weak_ptr<Observers> weak = observers_;
    return Cancellable([weak, id] {
        if (auto observers = weak.lock())
            observers->calls.erase(id);
    });
}

PlistValue::Dictionary UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(mutex_);
    // A copy that includes changes not yet written.
    return values_;
}

} // namespace palvo
