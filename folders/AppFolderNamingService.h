#pragma once

#include "dock_model/Tile.h"
#include "platform/LanguageModel.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace palvo {

// Names for new folders of applications: a fallback made at once from the applications'
// names, and a suggestion that arrives later. The service keeps no state and is never
// instantiated; its operations run on the main thread.
class AppFolderNamingService {
public:
    AppFolderNamingService() = delete;

    // From the applications' display names, each with its whitespace runs collapsed and
    // empty ones dropped: "Folder" for none, the name itself for one, "A + B" for two,
    // "A + <count of the others>" for more; the last two cleaned as folder titles.
    static QString fallbackFolderName(const QList<AppTile>& apps);

    // Asynchronous: `completion` runs later on the main thread with a name, never empty:
    // the language model's title, cleaned, or the fallback name whenever the model is not
    // available, fails or answers with nothing usable. Fewer than two names never reach
    // the model. One session per suggestion, released after its answer.
    using Completion = std::function<void(std::optional<QString>)>;
    static void suggestFolderName(const QList<AppTile>& apps, Completion completion);

    // What a suggestion asks of the model.
    static const QString instructions;
    static QString prompt(const QStringList& normalizedNames);

    // The text split at whitespace (line breaks included), empty pieces dropped, the
    // pieces joined with one space.
    static QString normalizedName(const QString& name);
};

// The structured answer of a suggestion: one string property, "title".
struct AppFolderNameSuggestion {
    QString title;

    static GenerationSchema generationSchema();
    // None when "title" is missing or not a string.
    static std::optional<AppFolderNameSuggestion> fromGeneratedContent(const QJsonObject& content);
    QJsonObject generatedContent() const;
};

// A candidate title cleaned for a folder: quotes, punctuation and whitespace removed
// from both ends, whitespace runs collapsed, cut to 28 characters (as the user counts
// them) and trimmed again; `fallback` when nothing is left.
QString sanitizeFolderTitle(const QString& title, const QString& fallback);

} // namespace palvo
