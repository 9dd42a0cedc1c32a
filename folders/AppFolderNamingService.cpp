#include "folders/AppFolderNamingService.h"

#include "foundation/RunLoop.h"
#include "foundation/Text.h"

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
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype position = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        position = next;
        ++count;
    }
    return text.left(position);
}

} // namespace

QString AppFolderNamingService::normalizedName(const QString& name)
{
    QStringList pieces;
    qsizetype start = -1;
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
    QStringList names;
    for (const AppTile& app : apps) {
        QString name = normalizedName(app.displayName);
        if (!name.isEmpty())
            names.append(std::move(name));
    }
    switch (names.size()) {
    case 0:
        return kFallbackName;
    case 1:
        return names.first();
    case 2:
        return sanitizeFolderTitle(names[0] + QStringLiteral(" + ") + names[1], kFallbackName);
    default:
        return sanitizeFolderTitle(names[0] + QStringLiteral(" + ") + QString::number(names.size() - 1), kFallbackName);
    }
}

void AppFolderNamingService::suggestFolderName(const QList<AppTile>& apps, Completion completion)
{
    // The suggestion comes from an on-device language model where the system has one;
    // there is none here, so the answer is the fallback name, delivered as the model's
    // answer would be: later, on the main thread.
    postToMain([name = fallbackFolderName(apps), completion = std::move(completion)] { completion(name); });
}

QString sanitizeFolderTitle(const QString& title, const QString& fallback)
{
    QString text = title;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = AppFolderNamingService::normalizedName(text::trimming(text, isTitleEdgeCharacter));
    if (text.isEmpty())
        return fallback;
    // A cut may end in punctuation ("A + B," stays): only whitespace is trimmed again.
    text = text::trimmingWhitespaceAndNewlines(graphemePrefix(text, kTitleLengthLimit));
    return text.isEmpty() ? fallback : text;
}

} // namespace palvo
