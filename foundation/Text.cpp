/*
 * Orders, compares and trims strings and writes UUIDs as text. Sorting and ordering share one
 * collator per thread, and both trimming functions differ only in the character test they pass on.
 */
#include "foundation/Text.h"

#include <QCollator>
#include <QLocale>

#include <mutex>

namespace palvo::text {

namespace {
QCollator makeCollator()
{
    // The POSIX locale has no collation of its own; order as English does then.
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as plain characters, so "item10" comes before "item2".
    collator.setNumericMode(false);
    return collator;
}

bool isHorizontalWhitespace(QChar c)
{
    // The no-break space U+00A0 belongs to this category and is trimmed as well.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool isWhitespaceOrNewline(QChar c)
{
    // Line breaks: LF, VT, FF, CR, NEL, line and paragraph separators.
    return isHorizontalWhitespace(c) || (c.unicode() >= 0x0A && c.unicode() <= 0x0D) || c.unicode() == 0x85
        || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
}
} // namespace

int localizedCaseInsensitiveCompare(const QString& a, const QString& b)
{
    // QCollator is not thread-safe; one per thread.
    thread_local QCollator collator = makeCollator();
    return collator.compare(a, b);
}

void stableSortLocalized(QStringList& strings)
{
    std::stable_sort(strings.begin(), strings.end(), [](const QString& a, const QString& b) {
        // Strings that differ only in case compare as 0 and keep their input order: "b", "A", "a"
        // becomes "A", "a", "b".
        return localizedCaseInsensitiveCompare(a, b) < 0;
    });
}

bool canonicallyEqual(const QString& a, const QString& b)
{
    // Identical strings skip the two normalized copies below; case still counts in both tests.
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

QString newUuidString() { return uuidString(QUuid::createUuid()); }

QString uuidString(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper(); }

QString trimmingWhitespace(const QString& s) { return trimming(s, isHorizontalWhitespace); }

// For "\ta \n" this gives "a", while trimmingWhitespace stops at the line break and gives "a \n".
QString trimmingWhitespaceAndNewlines(const QString& s) { return trimming(s, isWhitespaceOrNewline); }

} // namespace palvo::text
