#pragma once

#include "foundation/Observation.h"
#include "foundation/Shared.h"
#include "settings_store/model/StoredEnumerations.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>

class QFileSystemWatcher;

namespace palvo {

struct FolderItemAttributes;

// What a folder holds as one listing: its visible items, or the fact that it cannot be
// listed (not a folder, no access, gone). An unreadable folder is never shown as empty.
struct FolderContentsSnapshot {
    bool readable = true;
    QList<QUrl> items;

    static FolderContentsSnapshot loaded(QList<QUrl> items) { return { true, std::move(items) }; }
    static FolderContentsSnapshot unreadable() { return { false, {} }; }
    bool isUnreadable() const { return !readable; }
    bool operator==(const FolderContentsSnapshot& other) const
    {
        return readable == other.readable && (!readable || items == other.items);
    }
};

// The one place where the dock reads folders. A listing is kept for `staleAfter`
// seconds, so the views of one folder (its tile face, popover, menus) share one read;
// folders that views keep on screen are watched, and a change of one drops its listing
// and raises `changeToken`, which every view of folder contents observes and reloads on.
//
// A folder is watched once however many views watch it: each view watches under an
// owner identifier of its own, and the watch ends with the last owner's unwatch. Every
// URL is standardised first, so two spellings of one folder share one listing and one
// watch. Main thread only.
class FolderAccessService final {
    PALVO_SHARED_INSTANCE(FolderAccessService)

public:
    static constexpr double staleAfter = 15.0;

    ~FolderAccessService();

    // Raised by one (wrapping) on every change event of any watched folder; its value
    // means nothing beyond the fact of a change. Reads are tracked.
    quint64 changeToken() const { return changeToken_.get(); }

    // The folder's visible items (no hidden ones; bundles are single items), newest
    // modification first; `unreadable` for anything that cannot be listed. Served from
    // the cache while the last listing is younger than `staleAfter`.
    FolderContentsSnapshot contents(const QUrl& folder);

    // The items in the order of the mode; ties fall to the name, then the path.
    static QList<QUrl> sortedURLs(const QList<QUrl>& urls, FolderTileSortMode mode);

    void watch(const QUrl& folder, const QString& ownerID);
    void unwatch(const QUrl& folder, const QString& ownerID);

    // The file URL with "." and ".." segments and a trailing slash removed.
    static QUrl standardized(const QUrl& url);
    // The name an item shows: the file manager's name for it.
    static QString displayName(const QUrl& url);

    // A change of the watched folder as its watcher reports it: drops the listing and
    // raises the token. Unwatched folders are ignored.
    void folderDidChange(const QUrl& folder);

    // For tests and diagnostics.
    QSet<QString> watchOwners(const QUrl& folder) const;
    int watchedFolderCount() const { return static_cast<int>(owners_.size()); }
    bool hasCachedListing(const QUrl& folder) const;
    // The attributes a fresh listing read for the item, if any.
    const FolderItemAttributes* listedAttributes(const QUrl& item) const;

private:
    FolderAccessService();

    // One listing: the items newest first with what was read of each, in that order.
    struct Listing;
    struct CacheEntry {
        double storedAt = 0;
        std::shared_ptr<Listing> listing;
    };

    // The fresh listing `urls` is (the item list `contents` gave out), if any.
    const Listing* freshListingOf(const QList<QUrl>& urls) const;
    const CacheEntry* freshEntry(const QString& key) const;

    ObservationRegistrar registrar_;
    Tracked<quint64> changeToken_ { registrar_, 0 };
    QHash<QString, CacheEntry> cache_;
    QHash<QString, QSet<QString>> owners_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
};

} // namespace palvo
