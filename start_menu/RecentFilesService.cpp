#include "start_menu/RecentFilesService.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/RecentItemsFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QXmlStreamReader>

#include <algorithm>

namespace palvo {

namespace {

const Logger& log()
{
    static const Logger logger(QStringLiteral("RecentFiles"));
    return logger;
}

QDateTime stamp(const QXmlStreamAttributes& attributes, QLatin1StringView name)
{
    return QDateTime::fromString(attributes.value(name).toString(), Qt::ISODateWithMs);
}

} // namespace

RecentItemsRead readRecentItems(const QByteArray& xbel, int limit)
{
    struct Item {
        QUrl url;
        QDateTime used;
        qsizetype order = 0;
    };
    QList<Item> items;
    QXmlStreamReader reader(xbel);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1StringView("bookmark"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const QUrl url(attributes.value(QLatin1StringView("href")).toString(), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile() || url.path().isEmpty())
            continue;
        QDateTime used = std::max(stamp(attributes, QLatin1StringView("modified")), stamp(attributes, QLatin1StringView("visited")));
        items.append({ url, used, items.size() });
    }
    if (reader.hasError())
        return { {}, reader.errorString() };
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.used.isValid() != b.used.isValid())
            return a.used.isValid();
        return a.used > b.used;
    });
    RecentItemsRead read;
    for (const Item& item : items) {
        if (read.urls.size() >= limit)
            break;
        if (!read.urls.contains(item.url))
            read.urls.append(item.url);
    }
    return read;
}

RecentFilesService::RecentFilesService()
{
    assertMainThread("RecentFilesService::shared");
    if (auto file = Platform::find<RecentItemsFile>())
        path_ = file->path();
    watch();
    refresh();
}

RecentFilesService::~RecentFilesService() = default;

void RecentFilesService::watch()
{
    if (path_.isEmpty())
        return;
    watcher_ = std::make_unique<QFileSystemWatcher>();
    // The file is usually replaced by a rename, so its folder is watched too.
    const QString folder = QFileInfo(path_).absolutePath();
    if (QFileInfo::exists(folder))
        watcher_->addPath(folder);
    if (QFileInfo::exists(path_))
        watcher_->addPath(path_);
    const auto changed = [weak = std::weak_ptr(self_)] {
        if (auto self = weak.lock())
            (*self)->refresh();
    };
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(), changed);
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(), changed);
}

void RecentFilesService::refresh()
{
    if (path_.isEmpty())
        return;
    if (watcher_ && !watcher_->files().contains(path_) && QFileInfo::exists(path_))
        watcher_->addPath(path_);
    const quint64 generation = ++readGeneration_;
    static const SerialQueue queue(QStringLiteral("verinalt.Palvo.RecentFiles"));
    queue.async(
        [path = path_] {
            QFile file(path);
            if (!file.exists())
                return RecentItemsRead {};
            if (!file.open(QIODevice::ReadOnly))
                return RecentItemsRead { {}, file.errorString() };
            return readRecentItems(file.readAll(), capacity);
        },
        [weak = std::weak_ptr(self_), generation](RecentItemsRead read) {
            auto self = weak.lock();
            // A later read supersedes this one.
            if (!self || (*self)->readGeneration_ != generation)
                return;
            (*self)->apply(read);
        });
}

void RecentFilesService::apply(const RecentItemsRead& read)
{
    ++completedReads_;
    if (!read.error.isEmpty()) {
        log().error(QStringLiteral("recent items unreadable, keeping %1 entries: %2").arg(recentURLs_.get().size()).arg(read.error));
        return;
    }
    recentURLs_.setIfChanged(read.urls);
}

} // namespace palvo
