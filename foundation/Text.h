#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace palvo::text {

// Localized, case-insensitive ordering (the user's collation): <0, 0, >0.
int localizedCaseInsensitiveCompare(const QString& a, const QString& b);

// Sorts stably by the localized case-insensitive order of `key(element)`.
template <class T, class Key>
void stableSortLocalized(std::vector<T>& elements, Key key)
{
    std::stable_sort(elements.begin(), elements.end(), [&key](const T& a, const T& b) {
        return localizedCaseInsensitiveCompare(key(a), key(b)) < 0;
    });
}
void stableSortLocalized(QStringList& strings);

// Equality under canonical equivalence ("é" precomposed equals "e" + combining accent).
bool canonicallyEqual(const QString& a, const QString& b);

// A new random UUID, and any UUID, as upper-case text without braces
// ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
QString newUuidString();
QString uuidString(const QUuid& uuid);

// Trims the characters `isTrimmed(QChar)` accepts from both ends.
template <class Predicate>
QString trimming(const QString& s, Predicate isTrimmed)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isTrimmed(s.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

// Trims Unicode whitespace (spaces and tabs, not line breaks) from both ends.
QString trimmingWhitespace(const QString& s);
// Trims whitespace and line breaks from both ends.
QString trimmingWhitespaceAndNewlines(const QString& s);

} // namespace palvo::text
