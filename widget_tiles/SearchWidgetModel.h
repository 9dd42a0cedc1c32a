#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace palvo::search_widget {

inline constexpr const char* engineHost = "www.google.com";

// The results page for a search text (trimmed; "&", "=", "+" and spaces escaped so the
// whole text is the one value of "q"); the engine's home page for a blank text.
QUrl searchURL(const QString& query);
// What Return does with the field's text: the page to open, and the text left in the
// field (empty after a search, unchanged after a blank one).
struct Submission {
    QUrl url;
    QString remainingQuery;
};
Submission submit(const QString& query);

} // namespace palvo::search_widget
