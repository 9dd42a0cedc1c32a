#pragma once

#include "foundation/PropertyList.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace palvo {

inline constexpr const char* kApplicationDomain = "verinalt.Palvo";
inline constexpr const char* kSystemDockDomain = "com.apple.dock";

// Where the values of defaults domains are kept between runs.
class DefaultsStorage {
public:
    virtual ~DefaultsStorage() = default;
    // Never fails: a domain that cannot be read loads empty.
    virtual PlistValue::Dictionary load(const QString& domain) = 0;
    virtual void save(const QString& domain, const PlistValue::Dictionary& values) = 0;
};

// One XML property list per domain: <folder>/<domain>.plist, replaced atomically.
// A file that does not parse loads as an empty domain and is kept: before the next
// write it is moved aside under a new name ("<domain>.plist.unreadable-<time>") and
// the move is logged, so nothing the user had is ever overwritten unread.
class FileDefaultsStorage final : public DefaultsStorage {
public:
    explicit FileDefaultsStorage(QString folder);
    PlistValue::Dictionary load(const QString& domain) override;
    void save(const QString& domain, const PlistValue::Dictionary& values) override;
    QString pathFor(const QString& domain) const;
    int writeCount() const { return writes_; }

private:
    QString folder_;
    QHash<QString, bool> unreadable_;
    std::mutex mutex_;
    int writes_ = 0;
};

// In-memory domains for tests; counts the saves per domain.
class MemoryDefaultsStorage final : public DefaultsStorage {
public:
    PlistValue::Dictionary load(const QString& domain) override;
    void save(const QString& domain, const PlistValue::Dictionary& values) override;
    void setDomain(const QString& domain, PlistValue::Dictionary values);
    PlistValue::Dictionary stored(const QString& domain) const;
    int saveCount(const QString& domain) const;

private:
    mutable std::mutex mutex_;
    QHash<QString, PlistValue::Dictionary> domains_;
    QHash<QString, int> saves_;
};

// A defaults domain of property-list values. Typed reads treat a value of the wrong
// kind as missing: a bool key accepts only a bool, an integer key any integral number,
// a real key any number. Changes are written to storage at most once per main-loop
// turn (coalesced), by `synchronize`, and when the object goes away.
class UserDefaults {
public:
    UserDefaults(QString domain, std::shared_ptr<DefaultsStorage> storage);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The application's own domain "verinalt.Palvo", and any other program's domain,
    // over the process-wide storage.
    static UserDefaults& standard();
    static UserDefaults& domain(const QString& name);
    // The storage every domain opened from now on uses (tests install memory storage).
    static void setStorage(std::shared_ptr<DefaultsStorage> storage);
    static std::shared_ptr<DefaultsStorage> storage();
    // Writes every open domain's pending changes (at exit).
    static void synchronizeAll();
    // Forgets every open domain (after pending changes are written); tests.
    static void resetForTesting();

    const QString& name() const { return domain_; }

    PlistValue object(const QString& key) const; // invalid when missing
    bool objectExists(const QString& key) const;
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> real(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;
    std::optional<QStringList> stringList(const QString& key) const;
    std::optional<PlistValue::Array> array(const QString& key) const;
    std::optional<PlistValue::Dictionary> dictionary(const QString& key) const;

    // Setting an invalid value removes the key.
    void set(const QString& key, const PlistValue& value);
    void remove(const QString& key);
    // Writes pending changes now.
    void synchronize();
    // Writes pending changes, then reads the domain again from storage (for programs
    // that share a domain with another process).
    void reload();
    PlistValue::Dictionary dictionaryRepresentation() const;

private:
    void scheduleWrite();
    void writeNow();

    QString domain_;
    std::shared_ptr<DefaultsStorage> storage_;
    mutable std::mutex mutex_;
    PlistValue::Dictionary values_;
    bool dirty_ = false;
    std::shared_ptr<bool> writeScheduled_;
};

} // namespace palvo
