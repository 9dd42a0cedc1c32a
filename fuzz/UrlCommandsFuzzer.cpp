// What other programs hand Palvo: "palvo" URLs (from links, scripts, a second start's
// command line) and the messages a later start sends the running one over its socket.
#include "app/InstanceMessage.h"
#include "app/UrlRequest.h"
#include "fuzz/FuzzSupport.h"

#include <QRegularExpression>

using namespace palvo;

namespace {

void checkRequest(const QUrl& url)
{
    const UrlRequest request = readUrlRequest(url);
    if (url.scheme() != QLatin1String("palvo"))
        FUZZ_CHECK(request == UrlRequest {});
    if (request.target != UrlRequest::Target::installWidget) {
        FUZZ_CHECK(request.download.isEmpty() && !request.sha256 && !request.refusal);
        return;
    }
    // Either refused with a message, or an https download from a host, never both.
    FUZZ_CHECK(request.refusal.has_value() == request.download.isEmpty());
    if (!request.refusal)
        FUZZ_CHECK(request.download.scheme() == QLatin1String("https") && !request.download.host().isEmpty());
    if (request.sha256) {
        static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{64}$"));
        FUZZ_CHECK(digest.match(QString::fromLatin1(*request.sha256)).hasMatch());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QString text = QString::fromUtf8(bytes);
    checkRequest(QUrl(text));
    checkRequest(QUrl(text, QUrl::StrictMode));

    // A start's arguments: every one becomes a command, a file URL or nothing.
    for (const QUrl& url : urlsFromArguments(text.split(QLatin1Char('\n')), QStringLiteral("/home/user")))
        FUZZ_CHECK(url.scheme() == QLatin1String("palvo") || url.isLocalFile());

    // A message body: at most its bound of texts, and what reads, writes back the same.
    const std::optional<QStringList> texts = instance_message::decode(bytes);
    if (texts) {
        FUZZ_CHECK(texts->size() <= instance_message::maximumTexts);
        FUZZ_CHECK(instance_message::decode(instance_message::encode(*texts).mid(4)) == texts);
    }
    return 0;
}
