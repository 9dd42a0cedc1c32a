#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QFileSystemWatcher;

namespace palvo {

// The result of reading a desktop bookmark file of recently used documents.
struct RecentItemsRead {
    // Local file URLs, most recently used first, at most the limit asked for.
    QList<QUrl> urls;
    // Why the file could not be read as a whole; empty when it could.
    QString error;
};

// Reads the bookmark file format (`recently-used.xbel`): every bookmark with a file:
// address, newest first by the later of its modified and visited stamps (document order
// for equal stamps), at most `limit`. Other schemes are skipped. A malformed document
// gives the error and no URLs. Any thread.
RecentItemsRead readRecentItems(const QByteArray& xbel, int limit);

// The recently used documents of this desktop, newest first, at most 50, for the start
// menu and the tile menus. The one reader of the desktop's bookmark file: read off the
// main thread at creation and after every change of the file; the list is published
// only when it changes, and a file that cannot be read keeps the last good list.
// Main thread only.
class RecentFilesService final {
    PALVO_SHARED_INSTANCE(RecentFilesService)

public:
    static constexpr int capacity = 50;

    ~RecentFilesService();

    const Published<QList<QUrl>>& recentURLs() const { return recentURLs_; }
    // Reads the file again (the watcher calls it; tests call it after writing a fixture).
    void refresh();
    // How many reads have completed (published or not).
    int completedReads() const { return completedReads_; }

private:
    RecentFilesService();
    void watch();
    void apply(const RecentItemsRead& read);

    Published<QList<QUrl>> recentURLs_;
    QString path_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    int completedReads_ = 0;
    quint64 readGeneration_ = 0;
    std::shared_ptr<RecentFilesService*> self_ = std::make_shared<RecentFilesService*>(this);
};

} // namespace palvo
