/*
 * Reads the desktop's bookmark file into a published list of recent file URLs. Construction sets
 * up a file watcher and starts a first read; later changes call refresh, which queues a read and
 * parse in the background and passes the result to apply. A generation counter, raised by each
 * refresh, lets only the newest read reach apply. The background step works on a copy of the path
 * and never touches the service, while the completion step reaches it through a weak pointer.
 */
#include "start_menu/RecentFilesService.h"

#include "foundation/Log.h"
#include "foundation/OutsideFiles.h"
#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/RecentItemsFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>

namespace palvo {

namespace {

const Logger& log()
{
    static const Logger logger(QStringLiteral("RecentFiles"));
    return logger;
}

// A bookmark's stamp as microseconds since the epoch; the common UTC form
// "YYYY-MM-DDTHH:MM:SS[.ffffff]Z" is read directly (it is in every bookmark, twice),
// anything else through QDateTime. Unreadable: the smallest value.
qint64 stamp(QStringView text)
{
    // Reads exactly `count` digits starting at `from`; a missing or non-digit character fails the
    // whole field.
    const auto digits = [&](qsizetype from, qsizetype count, qint64& out) {
        out = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            if (i >= text.size() || !text[i].isDigit())
                return false;
            out = out * 10 + text[i].digitValue();
        }
        return true;
    };
    qint64 year, month, day, hour, minute, second;
    // The shortest accepted form, such as "2024-01-02T03:04:05Z", has 20 characters. The length is
    // tested first because the fixed positions after it are read unchecked.
    if (text.size() >= 20 && text[4] == u'-' && text[7] == u'-' && text[10] == u'T' && text[13] == u':' && text[16] == u':' && text.back() == u'Z'
        && digits(0, 4, year) && digits(5, 2, month) && digits(8, 2, day) && digits(11, 2, hour) && digits(14, 2, minute) && digits(17, 2, second)) {
        qint64 micros = 0;
        qsizetype i = 19;
        if (text[i] == u'.') {
            int places = 0;
            // Digits past the sixth are consumed but dropped, so ".1234567" gives 123456; the
            // padding below turns ".5" into 500000.
            for (++i; i < text.size() && text[i].isDigit(); ++i) {
                if (places < 6) {
                    micros = micros * 10 + text[i].digitValue();
                    ++places;
                }
            }
            for (; places < 6; ++places)
                micros *= 10;
        }
        const QDate date(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
        // The scan must have stopped right at the final Z, otherwise the text goes to the slower
        // parser. Second 60 is let through for leap seconds.
        if (i == text.size() - 1 && date.isValid() && hour < 24 && minute < 60 && second < 61)
            return (date.toJulianDay() * 86400 + hour * 3600 + minute * 60 + second) * 1000000 + micros;
    }
    const QDateTime parsed = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    // The direct path counts from Julian day zero, while toMSecsSinceEpoch counts from 1970.
    // Adding the seconds up to 1970 (Julian day 2440588) puts both on one scale; without it, these
    // stamps would sort as far older than directly read ones. Only the order of stamps matters to
    // the caller.
    return parsed.isValid() ? (QDate(1970, 1, 1).toJulianDay() * 86400) * 1000000 + parsed.toMSecsSinceEpoch() * 1000 : std::numeric_limits<qint64>::min();
}

} // namespace

RecentItemsRead readRecentItems(const QByteArray& xbel, int limit)
{
    struct Item {
        QUrl url;
        qint64 used = 0;
    };
    QList<Item> items;
    QXmlStreamReader reader(xbel);
    // With namespaces off, an undeclared prefix in the file is not a parse error.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1StringView("bookmark"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const QUrl url(attributes.value(QLatin1StringView("href")).toString(), QUrl::StrictMode);
        // Jumps over the bookmark's children to its end tag; the attributes were taken before
        // because the reader moves on here.
        reader.skipCurrentElement();
        if (!url.isValid() || !url.isLocalFile() || url.path().isEmpty())
            continue;
        // A missing or unreadable stamp is the smallest value, so the other one wins; with neither
        // readable the bookmark sorts last.
        const qint64 used = std::max(stamp(attributes.value(QLatin1StringView("modified"))), stamp(attributes.value(QLatin1StringView("visited"))));
        items.append({ url, used });
    }
    // An error anywhere discards the bookmarks already collected, so a half-written file cannot
    // pass for a short list.
    if (reader.hasError())
        return { {}, reader.errorString() };
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.used > b.used; });
    RecentItemsRead read;
    for (const Item& item : items) {
        if (read.urls.size() >= limit)
            break;
        // The items are sorted by now, so a repeated URL keeps its newest position, and repeats do
        // not use up the limit.
        if (!read.urls.contains(item.url))
            read.urls.append(item.url);
    }
    return read;
}

// Without a RecentItemsFile the path stays empty, and both watch and refresh return at once.
// Watching starts before the first read so that a change made during that read triggers another.
RecentFilesService::RecentFilesService()
{
    assertMainThread("RecentFilesService::shared");
    if (auto file = Platform::find<RecentItemsFile>())
        path_ = file->path();
    watch();
    refresh();
}

// Defined here because destroying the watcher needs the complete QFileSystemWatcher type, which
// the header only declares.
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
    // Any change in the folder ends up here, also for unrelated files; those reads cost work but
    // publish nothing when the list is the same.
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
    // QFileSystemWatcher drops a file that was removed or replaced by a rename, so the path is
    // added again once a file exists there.
    if (watcher_ && !watcher_->files().contains(path_) && QFileInfo::exists(path_))
        watcher_->addPath(path_);
    const quint64 generation = ++readGeneration_;
    static const SerialQueue queue(QStringLiteral("verinalt.Palvo.RecentFiles"));
    queue.async(
        [path = path_] {
            // Read only as a regular file within the bound: a pipe in its place would hold
            // the queue for good, a device would fill the memory.
            QString error;
            outside_files::Failure failure = outside_files::Failure::none;
            const std::optional<QByteArray> bytes = outside_files::read(path, outside_files::maximumDesktopFileBytes, &error, &failure);
            // Tested before the missing bytes: an absent file counts as an empty list and clears
            // the published one, while other failures carry an error and keep it.
            if (failure == outside_files::Failure::missing)
                return RecentItemsRead {};
            if (!bytes)
                return RecentItemsRead { {}, error };
            return readRecentItems(*bytes, capacity);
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
    // Superseded reads do not get this far, so they are not counted; failed ones are.
    ++completedReads_;
    if (!read.error.isEmpty()) {
        log().error(QStringLiteral("recent items unreadable, keeping %1 entries: %2").arg(recentURLs_.get().size()).arg(read.error));
        return;
    }
    recentURLs_.setIfChanged(read.urls);
}

} // namespace palvo
