/*
 * Makes folder names in two ways: a fallback built by joining or counting the applications' names,
 * and a language model's structured answer. Both start from the same normalized names.
 * suggestFolderName computes the fallback first, so that each path on which the model gives no
 * usable title has a name ready. The model's title passes through sanitizeFolderTitle before it is
 * handed on.
 */
#include "folders/AppFolderNamingService.h"

#include "foundation/RunLoop.h"
#include "foundation/Text.h"

#include <QJsonValue>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace palvo {

namespace {

const QString kFallbackName = QStringLiteral("Folder");
// A folder title is at most this many characters, as the user counts them.
constexpr qsizetype kTitleLengthLimit = 28;

// Characters a title never begins or ends with: whitespace, quotes and punctuation.
bool isTitleEdgeCharacter(QChar c)
{
    // Only the ends of a title are tested against this set, so a hyphen inside "To-Do" stays.
    switch (c.unicode()) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'"':
    case u'\'':
    case u'`':
    case 0x201C:
    case 0x201D:
    case 0x2018:
    case 0x2019:
    case u'.':
    case u':':
    case u',':
    case u';':
    case u'!':
    case u'?':
    case u'-':
        return true;
    default:
        return false;
    }
}

// The first `limit` user-perceived characters (grapheme clusters) of `text`.
QString graphemePrefix(const QString& text, qsizetype limit)
{
    // The count is in clusters but position is a UTF-16 offset, so a cut does not split a letter
    // from its combining mark: "e" with a combining accent counts as one and moves position by
    // two.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype position = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        // A negative result means the end was passed, so a text shorter than the limit is kept
        // whole.
        if (next < 0)
            break;
        position = next;
        ++count;
    }
    return text.left(position);
}

QStringList normalizedNames(const QList<AppTile>& apps)
{
    QStringList names;
    for (const AppTile& app : apps) {
        QString name = AppFolderNamingService::normalizedName(app.displayName);
        // A name of whitespace alone drops out here, so the count in a fallback name can be
        // smaller than the number of applications.
        if (!name.isEmpty())
            names.append(std::move(name));
    }
    return names;
}

} // namespace

const QString AppFolderNamingService::instructions = QStringLiteral(
    "You name macOS app folders. Respond with a short, natural title only. Avoid quotes, punctuation, and filler words like folder or apps unless they are essential.");

QString AppFolderNamingService::prompt(const QStringList& names)
{
    return QStringLiteral("Suggest a concise name for a macOS app folder containing these apps: ") + names.join(QStringLiteral(", ")) + QLatin1Char('.');
}

GenerationSchema AppFolderNameSuggestion::generationSchema()
{
    GenerationSchema schema;
    schema.typeName = QStringLiteral("AppFolderNameSuggestion");
    // The key "title" must stay the same here, in fromGeneratedContent and in generatedContent.
    schema.properties = { { QStringLiteral("title"), QStringLiteral("string"), QStringLiteral("A concise app folder title using 1 to 3 words.") } };
    return schema;
}

std::optional<AppFolderNameSuggestion> AppFolderNameSuggestion::fromGeneratedContent(const QJsonObject& content)
{
    // A missing key gives an undefined value, which is not a string either, so one test covers
    // both cases.
    const QJsonValue title = content.value(QStringLiteral("title"));
    if (!title.isString())
        return std::nullopt;
    return AppFolderNameSuggestion { title.toString() };
}

QJsonObject AppFolderNameSuggestion::generatedContent() const
{
    return QJsonObject { { QStringLiteral("title"), title } };
}

QString AppFolderNamingService::normalizedName(const QString& name)
{
    QStringList pieces;
    qsizetype start = -1;
    // The loop runs one step past the end, where the end counts as whitespace and closes the last
    // piece. In " Mail  App" index 5 closes "Mail", and index 10, the size, closes "App".
    for (qsizetype i = 0; i <= name.size(); ++i) {
        const bool space = i == name.size() || name.at(i).isSpace();
        if (space && start >= 0) {
            pieces.append(name.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return pieces.join(QLatin1Char(' '));
}

QString AppFolderNamingService::fallbackFolderName(const QList<AppTile>& apps)
{
    const QStringList names = normalizedNames(apps);
    switch (names.size()) {
    case 0:
        return kFallbackName;
    case 1:
        // A single name is returned without sanitizing, so it may be longer than 28 characters or
        // end in punctuation.
        return names.first();
    case 2:
        return sanitizeFolderTitle(names[0] + QStringLiteral(" + ") + names[1], kFallbackName);
    default:
        // The first name is not counted again: Mail, Notes and Maps give "Mail + 2".
        return sanitizeFolderTitle(names[0] + QStringLiteral(" + ") + QString::number(names.size() - 1), kFallbackName);
    }
}

void AppFolderNamingService::suggestFolderName(const QList<AppTile>& apps, Completion completion)
{
    // The answer always arrives later on the main thread, as the model's would.
    const QString fallback = fallbackFolderName(apps);
    // The posted task holds its own copy of completion, so it does not depend on this lambda still
    // existing when it runs.
    auto answer = [fallback, completion = std::move(completion)](const QString& name) { postToMain([completion, name] { completion(name); }); };
    const QStringList names = normalizedNames(apps);
    if (names.size() < 2)
        return answer(fallback);
    LanguageModel& model = defaultLanguageModel();
    if (!model.isAvailable())
        return answer(fallback);
    std::shared_ptr<LanguageModelSession> session = model.makeSession(instructions);
    if (!session)
        return answer(fallback);
    // The reply handler captures its own shared pointer, which keeps the session alive after this
    // function returns.
    LanguageModelSession& running = *session;
    running.respond(prompt(names), AppFolderNameSuggestion::generationSchema(), true, GenerationOptions {},
        [session, fallback, completion = std::move(answer)](LanguageModelSession::Response response) mutable {
            // The session lives until its one answer is in.
            postToMain([session = std::move(session)]() mutable { session.reset(); });
            // No content and content without a string title both leave the suggestion empty, which
            // leads to the fallback.
            const std::optional<AppFolderNameSuggestion> suggestion
                = response.content ? AppFolderNameSuggestion::fromGeneratedContent(*response.content) : std::nullopt;
            completion(suggestion ? sanitizeFolderTitle(suggestion->title, fallback) : fallback);
        });
}

QString sanitizeFolderTitle(const QString& title, const QString& fallback)
{
    QString text = title;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The ends are trimmed before the inner whitespace is collapsed: "Photo  Tools." becomes
    // "Photo Tools".
    text = AppFolderNamingService::normalizedName(text::trimming(text, isTitleEdgeCharacter));
    // The fallback is returned as given, neither cleaned nor cut.
    if (text.isEmpty())
        return fallback;
    // A cut may end in punctuation ("A + B," stays): only whitespace is trimmed again.
    text = text::trimmingWhitespaceAndNewlines(graphemePrefix(text, kTitleLengthLimit));
    return text.isEmpty() ? fallback : text;
}

} // namespace palvo
