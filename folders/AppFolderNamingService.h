#pragma once

#include "dock_model/Tile.h"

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

    // Asynchronous: `completion` runs later on the main thread with the suggested name,
    // or none when there is no suggestion. Without an on-device language model (none is
    // available on this platform yet) the suggestion is the fallback name.
    using Completion = std::function<void(std::optional<QString>)>;
    static void suggestFolderName(const QList<AppTile>& apps, Completion completion);

    // The text split at whitespace (line breaks included), empty pieces dropped, the
    // pieces joined with one space.
    static QString normalizedName(const QString& name);
};

// A candidate title cleaned for a folder: quotes, punctuation and whitespace removed
// from both ends, whitespace runs collapsed, cut to 28 characters (as the user counts
// them) and trimmed again; `fallback` when nothing is left.
QString sanitizeFolderTitle(const QString& title, const QString& fallback);

} // namespace palvo
