#pragma once

#include "foundation/Shared.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace palvo {

// Downloads widget plug-in packages. There is no catalogue to browse on this desktop:
// the client only fetches a package a link names. Main thread only.
class MarketplaceClient {
    PALVO_SHARED_INSTANCE(MarketplaceClient)

public:
    static constexpr qint64 maximumDownloadBytes = 32 * 1024 * 1024;
    // A download still running this long after it started fails, however steadily the
    // server drips it.
    static constexpr double downloadDeadline = 300.0;

    // The bundle that was unpacked (in a fresh temporary folder the caller removes with
    // its parent), or none and the reason.
    using Completion = std::function<void(std::optional<QString> bundlePath, QString error)>;

    // Downloads `url` (https only) into a fresh temporary folder, checks it against
    // `expectedSha256` (hex) when one is given, unpacks it when it is a zip archive
    // (entries checked: no paths outside the folder, no links, bounded size) and answers
    // the one widget plug-in bundle found at its top, with a manifest that reads.
    void downloadArchive(const QUrl& url, std::optional<QByteArray> expectedSha256, Completion completion);

    ~MarketplaceClient();

    // Tests serve packages from a loopback HTTP stub.
    void permitPlainHttpToLoopbackForTesting(bool permit) { permitsLoopbackHttp_ = permit; }

private:
    MarketplaceClient();
    std::unique_ptr<QNetworkAccessManager> network_;
    bool permitsLoopbackHttp_ = false;
};

// Checks a downloaded package in `folder` (the file `archiveName` in it) and unpacks it;
// the bundle path or none and the reason. Separate so that it is tested without a network.
std::optional<QString> unpackWidgetPackage(const QString& folder, const QString& archiveName, const QByteArray& bytes,
    const std::optional<QByteArray>& expectedSha256, QString* error);

} // namespace palvo
