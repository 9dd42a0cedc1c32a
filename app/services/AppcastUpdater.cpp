/*
 * Fetches a release feed, picks its highest version and alerts the user when that is newer than
 * the running program. A check passes from check(), which allows one request at a time, to
 * finish(), which parses the reply and compares versions. Background checks report only a newer
 * release, while checks the user starts also report failures and being up to date. Settings are
 * read from the defaults at each call, and changes reach the observers later, through the main
 * loop.
 */
#include "app/services/AppcastUpdater.h"

#include "foundation/Localization.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "platform/Alerts.h"
#include "platform/HttpReplyLimits.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QXmlStreamReader>

#include <map>

namespace palvo {

namespace {

const Logger& updaterLog()
{
    static const Logger log(QStringLiteral("Updates"));
    return log;
}

bool isWebURL(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") && !url.host().isEmpty();
}

void showAlert(const QString& message, const QString& informative, const QStringList& buttons, std::function<void(int)> answered = {})
{
    presentAlert(Alert { message, informative, buttons, AlertStyle::informational }, std::move(answered));
}

} // namespace

// Reads the feed as a stream, collecting one item at a time and judging it at its end tag. Names
// are compared without their namespace prefix, so `x:version` counts as `version`.
std::optional<AppcastRelease> newestAppcastRelease(const QByteArray& feed, QString* error)
{
    QXmlStreamReader xml(feed);
    std::optional<AppcastRelease> newest;
    AppcastRelease item;
    bool inItem = false;
    // An item may name its version several times. Text that does not start with a number is
    // ignored; otherwise the longer text wins, and the earlier one on a tie. With "45" and then
    // "2.1.0", 5 characters beat 2 and the item becomes 2.1.0.
    auto takeVersion = [&item](const QString& text) {
        const QString trimmed = text.trimmed();
        const QVersionNumber version = QVersionNumber::fromString(trimmed);
        if (!version.isNull() && (item.version.isNull() || trimmed.size() > item.displayVersion.size())) {
            item.version = version;
            item.displayVersion = trimmed;
        }
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"item") {
                inItem = true;
                // Clears the previous item's fields, which an item without its own link or version
                // would otherwise inherit.
                item = {};
            } else if (inItem && (name == u"shortVersionString" || name == u"version")) {
                // readElementText moves the reader to the element's end tag. A child element
                // inside would raise a parse error and so reject the feed.
                takeVersion(xml.readElementText());
            } else if (inItem && name == u"link") {
                const QUrl link(xml.readElementText().trimmed());
                // A link element replaces an address taken from an enclosure, while an enclosure
                // fills only an empty one, so the link element wins in either order.
                if (isWebURL(link))
                    item.link = link;
            } else if (inItem && name == u"enclosure") {
                for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                    if (attribute.name() == u"shortVersionString" || attribute.name() == u"version")
                        takeVersion(attribute.value().toString());
                    else if (attribute.name() == u"url" && item.link.isEmpty() && isWebURL(QUrl(attribute.value().toString())))
                        item.link = QUrl(attribute.value().toString());
                }
            }
        } else if (xml.isEndElement() && xml.name() == u"item") {
            inItem = false;
            // Segments compare as numbers, so 1.10 ranks above 1.9. Among equal versions the first
            // in the feed stays, and items without a version are passed over.
            if (!item.version.isNull() && (!newest || QVersionNumber::compare(item.version, newest->version) > 0))
                newest = item;
        }
    }
    // A feed that breaks off gives no release, even if complete items were read before the error.
    if (xml.hasError()) {
        if (error)
            *error = xml.errorString();
        return std::nullopt;
    }
    return newest;
}

// Held by a shared pointer so that cancellations and queued notifications can refer to it weakly
// and find out whether the updater is gone.
struct AppcastUpdater::Observers {
    std::map<int, std::function<void()>> handlers;
    int next = 0;
};

AppcastUpdater::AppcastUpdater(QString currentVersion)
    : currentVersion_(std::move(currentVersion))
    , network_(std::make_unique<QNetworkAccessManager>())
    , observers_(std::make_shared<Observers>())
{
}

AppcastUpdater::~AppcastUpdater() = default;

std::optional<QUrl> AppcastUpdater::feedURL()
{
    const QString text = UserDefaults::standard().string(QString::fromLatin1(feedURLKey)).value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Strict parsing rejects a malformed address instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    if (!isWebURL(url))
        return std::nullopt;
    return url;
}

bool AppcastUpdater::canCheckForUpdates() const { return !checking_ && feedURL().has_value(); }

bool AppcastUpdater::automaticallyChecksForUpdates() const
{
    return UserDefaults::standard().boolValue(QString::fromLatin1(automaticallyChecksKey)).value_or(true);
}

void AppcastUpdater::setAutomaticallyChecksForUpdates(bool checks)
{
    UserDefaults::standard().set(QString::fromLatin1(automaticallyChecksKey), PlistValue(checks));
    changed();
}

bool AppcastUpdater::automaticallyDownloadsUpdates() const
{
    return UserDefaults::standard().boolValue(QString::fromLatin1(automaticallyDownloadsKey)).value_or(false);
}

void AppcastUpdater::setAutomaticallyDownloadsUpdates(bool downloads)
{
    UserDefaults::standard().set(QString::fromLatin1(automaticallyDownloadsKey), PlistValue(downloads));
    changed();
}

double AppcastUpdater::updateCheckInterval() const
{
    const double stored = UserDefaults::standard().real(QString::fromLatin1(checkIntervalKey)).value_or(86400);
    // A stored zero, negative value or NaN would make no usable interval, so it reads as one day.
    return stored > 0 ? stored : 86400;
}

void AppcastUpdater::setUpdateCheckInterval(double seconds)
{
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(seconds > 0))
        return;
    UserDefaults::standard().set(QString::fromLatin1(checkIntervalKey), PlistValue(seconds));
    changed();
}

Cancellable AppcastUpdater::observeChanges(std::function<void()> handler)
{
    // Ids are not reused, so a late cancellation cannot remove someone else's handler.
    const int id = observers_->next++;
    observers_->handlers[id] = std::move(handler);
    std::weak_ptr<Observers> weak = observers_;
    return Cancellable([weak, id] {
        if (auto observers = weak.lock())
            observers->handlers.erase(id);
    });
}

// Posts the notification instead of calling handlers directly, so they run after the current
// change is complete and may call back into the updater.
void AppcastUpdater::changed()
{
    std::weak_ptr<Observers> weak = observers_;
    postToMain([weak] {
        auto observers = weak.lock();
        if (!observers)
            return;
        // Iterates over a copy, because a handler may add or remove observers. The count() test
        // skips those removed during the round; those added wait for the next change.
        const auto handlers = observers->handlers;
        for (const auto& [id, handler] : handlers)
            if (observers->handlers.count(id))
                handler();
    });
}

void AppcastUpdater::checkForUpdates() { check(true); }
void AppcastUpdater::checkForUpdatesInBackground() { check(false); }

void AppcastUpdater::check(bool userInitiated)
{
    const auto url = feedURL();
    if (!url || checking_)
        return;
    // Set before the request goes out, so a second check is turned away until finish() clears it.
    checking_ = true;
    changed();
    QNetworkRequest request(*url);
    // Follows redirects, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // This limit of 30000 ms concerns a stalled transfer and starts over when data moves.
    // checkDeadline limits the whole check, and the body may have at most 1 << 20 = 1048576 bytes.
    request.setTransferTimeout(30000);
    QNetworkReply* reply = boundedGet(*network_, request, maximumFeedBytes, checkDeadline);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, userInitiated] { finish(reply, userInitiated); });
}

void AppcastUpdater::finish(QNetworkReply* reply, bool userInitiated)
{
    // The reply is still emitting its finished signal here, so it may only be deleted once control
    // is back in the event loop.
    reply->deleteLater();
    // Cleared ahead of the returns below, so that a failed check does not block later ones.
    checking_ = false;
    changed();
    QString error;
    std::optional<AppcastRelease> newest;
    // The limits are tested before the network error, so that the user reads the specific reason.
    if (exceededLimit(reply) == ReplyLimit::tooLarge)
        error = localized("The update feed is too large.");
    else if (exceededLimit(reply) == ReplyLimit::tooSlow)
        error = localized("The update feed did not arrive within %1 seconds.").arg(checkDeadline);
    else if (reply->error() != QNetworkReply::NoError)
        error = reply->errorString();
    else
        newest = newestAppcastRelease(limitedReplyBody(reply), &error);
    // Network and parse failures both arrive here as text. A feed that parses but names no version
    // leaves it empty and ends as "up to date".
    if (!error.isEmpty()) {
        updaterLog().notice(QStringLiteral("Update check failed: ") + error);
        if (userInitiated)
            showAlert(localized("Update check failed"), error, { localized("OK") });
        return;
    }
    const QVersionNumber current = QVersionNumber::fromString(currentVersion_);
    if (newest && QVersionNumber::compare(newest->version, current) > 0) {
        const QUrl link = newest->link;
        QStringList buttons;
        if (!link.isEmpty())
            buttons << localized("Open Download Page");
        buttons << localized("Later");
        showAlert(localized("A new version of Palvo is available"),
            localized("Palvo %1 is available; you have %2.").arg(newest->displayVersion, currentVersion_), buttons, [link](int answer) {
                // Without a link the only button is "Later", which then has index 0 itself, so the
                // index alone does not mean the page was asked for. The link is captured by value
                // because the answer may come after this function returns.
                if (answer == 0 && !link.isEmpty())
                    if (auto workspace = Platform::find<Workspace>())
                        workspace->openURL(link);
            });
        return;
    }
    if (userInitiated)
        showAlert(localized("You're up to date"), localized("Palvo %1 is the newest version available.").arg(currentVersion_), { localized("OK") });
}

} // namespace palvo
