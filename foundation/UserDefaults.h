#pragma once

#include "foundation/Cancellable.h"
#include "foundation/PropertyList.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace palvo {

inline constexpr const char* kApplicationDomain = "verinalt.Palvo";
inline constexpr const char* kSystemDockDomain = "com.apple.dock";

// Where the values of defaults domains are kept between runs. Other processes may
// share a domain: a write puts only the keys a process changed on top of what is stored
// at that moment, and a watch tells when someone else changed the domain.
class DefaultsStorage {
public:
    virtual ~DefaultsStorage() = default;
    // Never fails: a domain that cannot be read loads empty.
    virtual PlistValue::Dictionary load(const QString& domain) = 0;
    // Replaces the domain's values; false when they could not be stored (a full disk).
    virtual bool save(const QString& domain, const PlistValue::Dictionary& values) = 0;
    // Reads the domain again while it is in use: none when it cannot be read right now
    // (the values in use stay as they are).
    virtual std::optional<PlistValue::Dictionary> reread(const QString& domain) { return load(domain); }
    // Writes `changes` on top of what the domain holds now (an invalid value removes its
    // key), with no other writer in between, and returns the domain as written; none
    // when nothing could be written. `held` is the caller's last view of the domain: when
    // what is stored cannot be read, the write starts from it instead, so that it never
    // holds less than the caller had.
    virtual std::optional<PlistValue::Dictionary> merge(const QString& domain, const PlistValue::Dictionary& changes,
        const PlistValue::Dictionary& held);
    // Calls `changed` on the main thread when the domain may have changed in storage;
    // storage nobody else writes never calls it.
    virtual Cancellable watch(const QString& domain, std::function<void()> changed);
};

// How a preferences file that does not parse is read again before it counts as
// unreadable: another program that rewrites it in place (truncates it, then writes it)
// is done within milliseconds.
struct UnreadableFileRetry {
    int attempts = 10;
    // Runs between two attempts (the first one is 1).
    std::function<void(int attempt)> pause = [](int) { QThread::msleep(20); };
};

// One XML property list per domain: <folder>/<domain>.plist, replaced atomically (through a
// symbolic link to the file it names, which keeps its mode).
// Writers of one folder (in any process) take turns through a lock file beside the
// domain's file ("<domain>.plist.lock") for their read-modify-write.
// The file is opened without waiting and read only as a regular file of at most
// plist::kMaxDocumentBytes: a pipe, a socket or a device in its place (or a link to one),
// and a larger file, are refused at once and treated as a file that does not parse.
// A file that does not parse, even when read again a few times, is kept under a new name
// ("<domain>.plist.unreadable-<time>") with one line in the log that says where it went;
// nothing the user had is ever overwritten unread. At load the domain then starts empty.
// A write replaces it with what the writer held plus its changes, never with less, and
// without a moment in which the domain has no file. Re-reading a domain in use leaves an
// unreadable file alone (another program may be in the middle of writing it).
// The watch follows the folder (writers replace the file by renaming, which a watch on
// the file itself would not survive); it needs a Qt event loop.
class FileDefaultsStorage final : public DefaultsStorage {
public:
    explicit FileDefaultsStorage(QString folder, UnreadableFileRetry retry = {});
    ~FileDefaultsStorage() override;
    PlistValue::Dictionary load(const QString& domain) override;
    bool save(const QString& domain, const PlistValue::Dictionary& values) override;
    std::optional<PlistValue::Dictionary> reread(const QString& domain) override;
    std::optional<PlistValue::Dictionary> merge(const QString& domain, const PlistValue::Dictionary& changes,
        const PlistValue::Dictionary& held) override;
    Cancellable watch(const QString& domain, std::function<void()> changed) override;
    QString pathFor(const QString& domain) const;
    // Files written so far.
    int writeCount() const { return writes_; }

private:
    struct Watcher;
    struct Reading;
    // Reads the domain's file; `settle` reads an unreadable one again as the retry says.
    Reading readFile(const QString& domain, bool settle);
    // Replaces the domain's file with `values`. An unreadable file there is kept aside
    // first (under a second name, so the domain never goes without a file); one that
    // cannot be kept is never written over.
    bool writeFile(const QString& domain, const PlistValue::Dictionary& values, const Reading& unreadable);

    QString folder_;
    UnreadableFileRetry retry_;
    // Domains whose unreadable file could not be moved aside: never written over.
    QSet<QString> stuck_;
    // Domains whose last write failed (each failure is logged, and the write that works again).
    QSet<QString> failing_;
    // The modes of unreadable files moved away at load, for the files that replace them.
    QHash<QString, unsigned> keptModes_;
    // Domains whose refused file (a pipe, a device) was logged while in use.
    QSet<QString> refusedLogged_;
    std::recursive_mutex mutex_;
    int writes_ = 0;
    std::shared_ptr<Watcher> watcher_;
};

// In-memory domains for tests; counts the saves per domain.
class MemoryDefaultsStorage final : public DefaultsStorage {
public:
    PlistValue::Dictionary load(const QString& domain) override;
    bool save(const QString& domain, const PlistValue::Dictionary& values) override;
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
// turn (coalesced), by `synchronize`, and when the object goes away. Changes the storage
// could not take (a full disk) stay pending, in memory, and go with the next write.
//
// The domain is shared with other processes: a write stores only the keys this object
// changed, on top of what the storage holds by then, and takes in what the others
// wrote meanwhile. When the storage reports an outside change the domain is read
// again; a key this object changed and has not written yet keeps its value. The keys
// whose values changed that way are handed to the observers of outside changes.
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
    // that share a domain with another process, and to see what the storage took):
    // changes it could not take give way to what it holds. A domain that cannot be read
    // right now keeps the values in use.
    void reload();
    PlistValue::Dictionary dictionaryRepresentation() const;

    // Reads the domain again from storage and takes in what others changed (what the
    // storage's watch calls).
    void takeInOutsideChanges();
    // `changed` hears the keys whose values another process changed, on the main thread,
    // after the new values are in place.
    [[nodiscard]] Cancellable observeOutsideChanges(std::function<void(const QStringList& keys)> changed);

private:
    void scheduleWrite();
    void writeNow();
    // Takes the stored values in, except for keys changed here and not written yet; tells
    // the observers which keys changed.
    void takeIn(const PlistValue::Dictionary& stored);

    QString domain_;
    std::shared_ptr<DefaultsStorage> storage_;
    mutable std::mutex mutex_;
    PlistValue::Dictionary values_;
    // Keys set or removed here and not written yet.
    QSet<QString> changedKeys_;
    std::shared_ptr<bool> writeScheduled_;
    struct Observers;
    std::shared_ptr<Observers> observers_;
    Cancellable watch_;
};

} // namespace palvo
