/*
 * Filters and orders launchpad entries for display. `visibleEntries` trims the search text and
 * then takes one of two paths: an empty query hands over to `sortedEntries`, any other text is
 * scored per entry by `matchScore` and sorted by score, ignoring the sort mode and dates. Both
 * paths sort small records that point into the caller's list and copy the entries out at the end,
 * so the input stays unchanged.
 */
#include "launchpad/LaunchpadSearch.h"

#include "foundation/Text.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace palvo::launchpad_search {

namespace {

// The number of user-perceived characters in the first `length` code units of `text`.
int graphemesBefore(const QString& text, qsizetype length)
{
    if (length <= 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype position = 0;
    // Steps from boundary to boundary until `length` is reached. For "e" plus a combining accent
    // plus "x", the "x" is at code unit 2 but the count is 1. A `length` inside a cluster counts
    // that whole cluster.
    while (position < length) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        position = next;
        ++count;
    }
    return count;
}

// Compares exactly, so both strings must already be lower-cased, and `query` must not be empty, as
// an empty one would pass as a prefix. With base 0, "far" in "safari" is found at 2 and scores 12.
int scoreAgainst(const QString& text, const QString& query, int base)
{
    if (text.isEmpty())
        return noMatch;
    if (text == query)
        return base;
    if (text.startsWith(query))
        return base + 1;
    // A match at 0 has already returned as a prefix, so a position found here is at least 1 and
    // the score at least `base` + 11.
    const qsizetype at = text.indexOf(query);
    if (at >= 0)
        return base + 10 + graphemesBefore(text, at);
    return noMatch;
}

// An application without an entry in `dates` counts as the distant past, and so does a folder with
// no dated member. An entry that is not an application is taken to be a folder, whose pointer is
// used unchecked.
QDateTime entryDate(const LaunchpadEntry& entry, bool created, const QHash<QString, LaunchpadAppDates>& dates)
{
    const auto dateOf = [&](const QString& bundleID) -> std::optional<QDateTime> {
        const auto found = dates.constFind(bundleID);
        if (found == dates.cend())
            return std::nullopt;
        return created ? found->created : found->modified;
    };
    if (const AppTile* app = entry.app())
        return dateOf(app->bundleIdentifier).value_or(LaunchpadAppDates::distantPast());
    QDateTime latest = LaunchpadAppDates::distantPast();
    for (const AppTile& member : entry.folder()->apps)
        if (const auto date = dateOf(member.bundleIdentifier); date && *date > latest)
            latest = *date;
    return latest;
}

} // namespace

QString query(const QString& searchText) { return text::trimmingWhitespaceAndNewlines(searchText); }

QString displayName(const LaunchpadEntry& entry)
{
    if (const AppTile* app = entry.app())
        return app->displayName;
    return entry.folder()->displayName;
}

int matchScore(const LaunchpadEntry& entry, const QString& rawQuery)
{
    const QString q = rawQuery.toLower();
    if (q.isEmpty())
        return noMatch;
    // The name decides first; the bundle identifier is tried only when the name fails. For an
    // application "Mail" with "org.example.mail", the query "example" misses the name and is found
    // at 4 in the identifier, giving 114.
    const int byName = scoreAgainst(displayName(entry).toLower(), q, 0);
    if (byName != noMatch)
        return byName;
    if (const AppTile* app = entry.app())
        return scoreAgainst(app->bundleIdentifier.toLower(), q, 100);
    return noMatch;
}

QList<LaunchpadEntry> sortedEntries(const QList<LaunchpadEntry>& entries, LaunchpadSortMode mode,
    const QHash<QString, LaunchpadAppDates>& dates)
{
    if (mode == LaunchpadSortMode::manual)
        return entries;
    // Names and dates are worked out once per entry here, not again in each comparison. The
    // pointers hold because `entries` is not changed during the call.
    struct Keyed {
        const LaunchpadEntry* entry;
        QString name;
        QDateTime date;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    const bool created = mode == LaunchpadSortMode::dateCreated;
    // Sorting by name leaves the date invalid, which is harmless because the comparator skips
    // dates in that mode.
    for (const LaunchpadEntry& entry : entries)
        keyed.push_back({ &entry, displayName(entry), mode == LaunchpadSortMode::name ? QDateTime() : entryDate(entry, created, dates) });
    std::stable_sort(keyed.begin(), keyed.end(), [mode](const Keyed& a, const Keyed& b) {
        // Equal dates fall through to the name, so entries without a known date come last in name
        // order. Equal names keep their incoming order through the stable sort.
        if (mode != LaunchpadSortMode::name && a.date != b.date)
            return a.date > b.date;
        return text::localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    });
    QList<LaunchpadEntry> result;
    result.reserve(entries.size());
    for (const Keyed& k : keyed)
        result.append(*k.entry);
    return result;
}

QList<LaunchpadEntry> visibleEntries(const QList<LaunchpadEntry>& entries, const QString& searchText,
    LaunchpadSortMode mode, const QHash<QString, LaunchpadAppDates>& dates)
{
    const QString q = query(searchText);
    if (q.isEmpty())
        return sortedEntries(entries, mode, dates);
    const QString lowered = q.toLower();
    struct Scored {
        const LaunchpadEntry* entry;
        int score;
        QString name;
    };
    std::vector<Scored> matches;
    for (const LaunchpadEntry& entry : entries) {
        const int score = matchScore(entry, lowered);
        // Dropping `noMatch` here keeps its INT_MAX out of the sort.
        if (score != noMatch)
            matches.push_back({ &entry, score, displayName(entry) });
    }
    std::stable_sort(matches.begin(), matches.end(), [](const Scored& a, const Scored& b) {
        if (a.score != b.score)
            return a.score < b.score;
        return text::localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    });
    QList<LaunchpadEntry> result;
    result.reserve(static_cast<qsizetype>(matches.size()));
    for (const Scored& s : matches)
        result.append(*s.entry);
    return result;
}

} // namespace palvo::launchpad_search
