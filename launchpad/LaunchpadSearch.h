#pragma once

#include "launchpad/LaunchpadOverlayService.h"
#include "settings_store/model/StoredEnumerations.h"

#include <QHash>
#include <QList>
#include <QString>

#include <climits>

namespace palvo::launchpad_search {

// The score of an entry that does not match.
constexpr int noMatch = INT_MAX;

// The search field's text trimmed of white space and line breaks; empty: no query.
QString query(const QString& searchText);

// How well an entry matches a non-empty query, lower is better: its name equal (0),
// starting with the query (1), containing it (10 + the characters before it), then the
// same against an application's bundle identifier (100, 101, 110 + offset); `noMatch`
// otherwise. Case-insensitive; offsets count user-perceived characters. A folder is
// matched by its own name only.
int matchScore(const LaunchpadEntry& entry, const QString& query);

// The entries in the sort mode's order (stable): the arrangement's order, by name, or
// newest first by creation or modification date (a folder by its newest member).
QList<LaunchpadEntry> sortedEntries(const QList<LaunchpadEntry>& entries, LaunchpadSortMode mode,
    const QHash<QString, LaunchpadAppDates>& dates);

// What the grid shows: without a query the sorted entries; with one, the matching
// entries by score, equal scores by name.
QList<LaunchpadEntry> visibleEntries(const QList<LaunchpadEntry>& entries, const QString& searchText,
    LaunchpadSortMode mode, const QHash<QString, LaunchpadAppDates>& dates);

// The entry's name as shown.
QString displayName(const LaunchpadEntry& entry);

} // namespace palvo::launchpad_search
