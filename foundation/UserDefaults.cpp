#include "foundation/UserDefaults.h"

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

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

// ---- FileDefaultsStorage ----

FileDefaultsStorage::FileDefaultsStorage(QString folder)
    : folder_(std::move(folder))
{
}

QString FileDefaultsStorage::pathFor(const QString& domain) const
{
    return QDir(folder_).filePath(domain + QStringLiteral(".plist"));
}

PlistValue::Dictionary FileDefaultsStorage::load(const QString& domain)
{
    std::lock_guard lock(mutex_);
    const QString path = pathFor(domain);
    unreadable_.remove(domain);
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        log().error(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
        unreadable_.insert(domain, true);
        return {};
    }
    QString reason;
    auto value = plist::parse(file.readAll(), &reason);
    if (!value || !value->isDictionary()) {
        log().error(QStringLiteral("Preferences file %1 is unreadable (%2); starting empty and keeping the file")
                        .arg(path, value ? QStringLiteral("not a dictionary") : reason));
        unreadable_.insert(domain, true);
        return {};
    }
    return value->dictionary();
}

void FileDefaultsStorage::save(const QString& domain, const PlistValue::Dictionary& values)
{
    std::lock_guard lock(mutex_);
    const QString path = pathFor(domain);
    if (unreadable_.value(domain) && QFile::exists(path)) {
        const QString base = path + QStringLiteral(".unreadable-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString aside = base;
        for (int n = 2; QFile::exists(aside); ++n)
            aside = base + QStringLiteral("~%1").arg(n);
        if (!QFile::rename(path, aside)) {
            log().error(QStringLiteral("Cannot move the unreadable preferences file %1 aside; not writing over it").arg(path));
            return;
        }
        log().notice(QStringLiteral("Moved the unreadable preferences file %1 to %2").arg(path, aside));
    }
    unreadable_.remove(domain);
    QString error;
    if (!writeFileAtomically(path, plist::toXml(PlistValue(values)), &error))
        log().error(QStringLiteral("Cannot write %1: %2").arg(path, error));
    ++writes_;
}

// ---- MemoryDefaultsStorage ----

PlistValue::Dictionary MemoryDefaultsStorage::load(const QString& domain)
{
    std::lock_guard lock(mutex_);
    return domains_.value(domain);
}

void MemoryDefaultsStorage::save(const QString& domain, const PlistValue::Dictionary& values)
{
    std::lock_guard lock(mutex_);
    domains_.insert(domain, values);
    saves_[domain] += 1;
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

UserDefaults::UserDefaults(QString domain, std::shared_ptr<DefaultsStorage> storage)
    : domain_(std::move(domain))
    , storage_(std::move(storage))
    , values_(storage_->load(domain_))
{
}

UserDefaults::~UserDefaults()
{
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
    for (auto& [name, defaults] : d.open)
        defaults->synchronize();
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
        dirty_ = true;
    }
    scheduleWrite();
}

void UserDefaults::remove(const QString& key)
{
    {
        std::lock_guard lock(mutex_);
        if (values_.erase(key) == 0)
            return;
        dirty_ = true;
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
    PlistValue::Dictionary snapshot;
    {
        std::lock_guard lock(mutex_);
        if (!dirty_)
            return;
        dirty_ = false;
        snapshot = values_;
    }
    storage_->save(domain_, snapshot);
}

void UserDefaults::synchronize() { writeNow(); }

void UserDefaults::reload()
{
    writeNow();
    PlistValue::Dictionary loaded = storage_->load(domain_);
    std::lock_guard lock(mutex_);
    values_ = std::move(loaded);
}

PlistValue::Dictionary UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(mutex_);
    return values_;
}

} // namespace palvo
