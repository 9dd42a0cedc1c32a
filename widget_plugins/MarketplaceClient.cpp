/*
 * Fetches a widget plug-in package over the network and turns it into an unpacked bundle folder
 * whose manifest decodes. The client vets the address, makes a uniquely named folder under the
 * caches directory and starts a bounded GET; when the reply finishes, its handler gives the body
 * to the unpacking function, which works inside that folder. Once the request has started, a
 * failure removes the folder before the reason is reported, while success leaves it for the
 * caller.
 */
#include "widget_plugins/MarketplaceClient.h"

#include "foundation/Localization.h"
#include "foundation/OutsideFiles.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "platform/HttpReplyLimits.h"
#include "platform/linux/ZipArchive.h"
#include "widget_plugins/ExternalWidgetLoader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>

namespace palvo {

MarketplaceClient::MarketplaceClient()
    : network_(std::make_unique<QNetworkAccessManager>())
{
}

// Defined here because the header only forward-declares QNetworkAccessManager, and `unique_ptr`
// needs the complete type to delete it.
MarketplaceClient::~MarketplaceClient() = default;

// The digest and the signature are checked in memory, before a byte reaches the disk. A failure
// leaves behind what was already written, so removing `folder` is up to the caller.
std::optional<QString> unpackWidgetPackage(const QString& folder, const QString& archiveName, const QByteArray& bytes,
    const std::optional<QByteArray>& expectedSha256, QString* error)
{
    auto fail = [error](const QString& reason) -> std::optional<QString> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // `toHex` gives lower-case digits, so the expected digest is lowered to match. Without one the
    // check is skipped.
    if (expectedSha256 && QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() != expectedSha256->toLower())
        return fail(localized("The download does not match the digest the link gave."));
    if (!bytes.startsWith("PK\x03\x04"))
        return fail(localized("The download is not a zip archive of a widget plug-in."));
    const QString archive = QDir(folder).filePath(archiveName);
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return fail(localized("The download could not be saved."));
    // Closing flushes the buffered bytes, which must be on disk before `unpackZip` opens the
    // archive by its path.
    file.close();
    const QString unpacked = QDir(folder).filePath(QStringLiteral("unpacked"));
    QDir().mkpath(unpacked);
    // The sense is inverted: a value is the reason for a refusal, and none means the archive was
    // unpacked.
    if (auto refusal = unpackZip(archive, unpacked, { 64 * 1024 * 1024, 2048 }))
        return fail(*refusal);
    const QFileInfoList bundles = QDir(unpacked).entryInfoList({ QStringLiteral("*") + QLatin1String(ExternalWidgetLoader::bundleSuffix) },
        QDir::Dirs | QDir::NoDotAndDotDot);
    // Only folders at the top count: a bundle wrapped in another folder gives zero matches and is
    // refused, as are two bundles side by side.
    if (bundles.size() != 1)
        return fail(localized("The archive does not hold exactly one widget plug-in."));
    const std::optional<QByteArray> manifest = outside_files::read(
        QDir(bundles.first().filePath()).filePath(QLatin1String(ExternalWidgetManifest::fileName)), ExternalWidgetManifest::maximumBytes);
    if (!manifest)
        return fail(localized("The widget plug-in has no manifest."));
    QString reason;
    // The decoded manifest is dropped; decoding only proves here that it reads.
    if (!ExternalWidgetManifest::decode(*manifest, &reason))
        return fail(reason);
    return bundles.first().filePath();
}

void MarketplaceClient::downloadArchive(const QUrl& url, std::optional<QByteArray> expectedSha256, Completion completion)
{
    assertMainThread("MarketplaceClient::downloadArchive");
    const bool loopbackHttp = permitsLoopbackHttp_ && url.scheme() == u"http" && url.host() == u"127.0.0.1";
    if ((url.scheme().toLower() != u"https" && !loopbackHttp) || url.host().isEmpty()) {
        // Refusals before the request call `completion` before this method returns; later results
        // arrive from the reply's finished signal.
        completion(std::nullopt, localized("Only HTTPS downloads are allowed."));
        return;
    }
    const QString folder = QDir(paths::cachesDirectory()).filePath(QStringLiteral("WidgetDownloads/") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(folder)) {
        completion(std::nullopt, localized("A temporary folder for the download could not be created."));
        return;
    }
    QNetworkRequest request(url);
    // This policy does not follow a redirect from https to http, so the scheme check above also
    // holds for the addresses redirected to.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(60000);
    QNetworkReply* reply = boundedGet(*network_, request, maximumDownloadBytes, downloadDeadline);
    const QString archiveName = QFileInfo(url.path()).fileName().isEmpty() ? QStringLiteral("download.zip") : QFileInfo(url.path()).fileName();
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, folder, archiveName, expectedSha256, completion] {
        reply->deleteLater();
        auto failed = [&](const QString& reason) {
            QDir(folder).removeRecursively();
            completion(std::nullopt, reason);
        };
        // The limits are asked about before the general error, so a reply that has both gets the
        // more specific reason.
        if (exceededLimit(reply) == ReplyLimit::tooLarge)
            return failed(localized("The download is larger than a widget plug-in may be."));
        // The deadline is in seconds: 300 / 60 reads as "5 minutes".
        if (exceededLimit(reply) == ReplyLimit::tooSlow)
            return failed(localized("The download did not finish within %1 minutes.").arg(downloadDeadline / 60));
        if (reply->error() != QNetworkReply::NoError)
            return failed(reply->errorString());
        const QByteArray bytes = limitedReplyBody(reply);
        QString error;
        auto bundle = unpackWidgetPackage(folder, archiveName, bytes, expectedSha256, &error);
        if (!bundle)
            return failed(error);
        completion(bundle, {});
    });
}

} // namespace palvo
