#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>
#include <mutex>
#include <optional>

namespace palvo {

// A bounded in-memory store of images by key, safe for use from several threads at
// once. When a store would exceed the count limit, the entry used least recently goes
// (a read counts as a use). Readers must always be ready to fetch again: an entry can
// be gone on the next read.
class IconCache final {
public:
    explicit IconCache(int countLimit);
    IconCache(const IconCache&) = delete;
    IconCache& operator=(const IconCache&) = delete;

    int countLimit() const { return countLimit_; }
    int count() const;

    // The image under `key`, marking it as just used; none when there is no entry.
    std::optional<QImage> object(const QString& key);
    // Whether `key` has an entry, without marking it as used.
    bool contains(const QString& key) const;
    // How long an entry may stay: until evicted for the limit, or only until the next
    // `releaseFetchable` (an image its reader can fetch again as it was).
    enum class Retention { untilEvicted, fetchable };
    // Stores `image` under `key`, replacing any entry, and evicts down to the limit.
    void setObject(const QString& key, QImage image, Retention retention = Retention::fetchable);
    // Drops the entries stored as fetchable whose pixels nothing else holds: once the
    // views have drawn them, the cache alone keeps them alive.
    void releaseFetchable();

private:
    using Order = std::list<QString>; // most recently used first
    struct Entry {
        QImage image;
        Order::iterator position;
        Retention retention = Retention::fetchable;
    };

    const int countLimit_;
    mutable std::mutex mutex_;
    Order order_;
    QHash<QString, Entry> entries_;
};

} // namespace palvo
