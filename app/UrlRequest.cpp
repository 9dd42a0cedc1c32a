/*
 * Turns URLs and start arguments into plain data without acting on them. readUrlRequest picks the
 * target from the URL's host, then reads the path or the query for the details, and leaves install
 * links to readInstallLink. urlsFromArguments prepares the list of URLs that a start hands over.
 * Neither keeps any state.
 */
#include "app/UrlRequest.h"

#include "foundation/Localization.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrlQuery>

namespace palvo {

namespace {

std::optional<QString> firstItem(const QList<QPair<QString, QString>>& items, const QString& name)
{
    // An item that is present but empty returns an empty string, not nullopt, so an empty sha256
    // is refused as malformed instead of passing as absent.
    for (const auto& [key, value] : items)
        if (key == name)
            return value;
    return std::nullopt;
}

// The first item of the name, when it is not empty (a later one does not count).
std::optional<QString> nonEmptyFirstItem(const QList<QPair<QString, QString>>& items, const QString& name)
{
    const std::optional<QString> value = firstItem(items, name);
    return value && !value->isEmpty() ? value : std::nullopt;
}

// Fills in either the download or the refusal, never both.
void readInstallLink(const QUrl& link, UrlRequest& request)
{
    const auto items = QUrlQuery(link).queryItems(QUrl::FullyDecoded);
    const auto value = firstItem(items, QStringLiteral("url"));
    QUrl url;
    // Strict mode rejects a malformed address instead of repairing it. Without a value the URL
    // stays default-made, which the validity test below refuses too.
    if (value && !value->isEmpty())
        url = QUrl(*value, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.scheme().toLower() != u"https" || url.host().isEmpty()) {
        request.refusal = UrlRequest::Refusal { QStringLiteral("Invalid widget install link"), QStringLiteral("The link did not include a valid HTTPS download URL.") };
        return;
    }
    url.setScheme(QStringLiteral("https"));
    // A digest, when the link carries one, must be a SHA-256 in hex.
    if (auto given = firstItem(items, QStringLiteral("sha256"))) {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
        if (!hex.match(*given).hasMatch()) {
            request.refusal = UrlRequest::Refusal { QStringLiteral("Invalid widget install link"), localized("The link's SHA-256 digest is not 64 hexadecimal digits.") };
            return;
        }
        // Lower case makes requests with the same digest compare equal however the link wrote it.
        request.sha256 = given->toLatin1().toLower();
    }
    // Set last, once every check has passed.
    request.download = url;
}

} // namespace

UrlRequest readUrlRequest(const QUrl& url)
{
    UrlRequest request;
    if (url.scheme() != u"palvo")
        return request;
    const QString command = url.host().toLower();
    const QString path = url.path().toLower();
    if (command == u"install-widget") {
        request.target = UrlRequest::Target::installWidget;
        // Gets the URL as it came, because the case of the download's path may matter to its
        // server.
        readInstallLink(url, request);
    } else if (command == u"launchpad" || command == u"start-menu") {
        request.target = command == u"launchpad" ? UrlRequest::Target::launchpad : UrlRequest::Target::startMenu;
        // An empty or unknown path matches neither branch and leaves the default, toggle.
        if (path == u"/show" || path == u"/present")
            request.visibility = UrlRequest::Visibility::show;
        else if (path == u"/hide" || path == u"/dismiss")
            request.visibility = UrlRequest::Visibility::hide;
    } else if (command == u"dock") {
        request.target = UrlRequest::Target::dock;
        if (path == u"/show")
            request.visibility = UrlRequest::Visibility::show;
        else if (path == u"/hide")
            request.visibility = UrlRequest::Visibility::hide;
    } else if (command == u"profile") {
        request.target = UrlRequest::Target::profile;
        if (url.hasQuery()) {
            const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
            request.profileID = nonEmptyFirstItem(items, QStringLiteral("id"));
            request.profileName = nonEmptyFirstItem(items, QStringLiteral("name"));
        }
        // Strips the outer slashes, so "/next/" gives "next" and "/" gives an empty word. Unlike
        // the query's values, the word has lost its original case.
        QString word = path;
        while (word.startsWith(QLatin1Char('/')))
            word.remove(0, 1);
        while (word.endsWith(QLatin1Char('/')))
            word.chop(1);
        request.profileWord = word;
    }
    return request;
}

QList<QUrl> urlsFromArguments(const QStringList& arguments, const QString& workingFolder)
{
    QList<QUrl> urls;
    for (const QString& argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(QLatin1String("--")))
            continue;
        if (argument.startsWith(QLatin1String("palvo:")) || argument.startsWith(QLatin1String("file:"))) {
            const QUrl url(argument, QUrl::StrictMode);
            // An invalid URL is dropped. The continue below keeps it from being taken for a file
            // path.
            if (url.isValid())
                urls << url;
            continue;
        }
        // Anything else is a file path, relative to where the start was made. A leading
        // "//" would name a host (file://host/…, or no valid URL at all): here it is the root.
        QString path = QDir(workingFolder).absoluteFilePath(argument);
        // A loop, since there may be more than two slashes: "///a" becomes "/a".
        while (path.startsWith(QLatin1String("//")))
            path.remove(0, 1);
        urls << QUrl::fromLocalFile(path);
    }
    return urls;
}

} // namespace palvo
