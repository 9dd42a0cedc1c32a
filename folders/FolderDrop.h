#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace palvo {

// Files dropped on a folder of the dock go into it without ever losing one: an item
// moves when it can; an application, and an item on another file system, are copied
// (the installed application stays where it is); nothing is ever replaced; a folder is
// never put inside itself; a copy that fails leaves no partial item behind.
namespace FolderDrop {

enum class Outcome {
    moved,
    copied,
    alreadyThere,      // the item already lies in the folder
    refusedIntoItself, // the folder is the item or lies inside it
    nameTaken,         // the folder holds an item of that name already
    failed,            // missing item, no access, a full disk
};

struct Result {
    QUrl source;
    QUrl target;
    Outcome outcome = Outcome::failed;
    // For a copy that failed: the item that could not be read or written, and why.
    QString failure;
    bool operator==(const Result&) const = default;
};

// An application the user would not want moved: a bundle with the "app" extension or a
// desktop entry.
bool isApplication(const QString& path);

// Puts each file URL into `destinationFolder`, in order; non-file URLs are skipped. A
// copy takes the whole item or nothing: an item inside it that cannot be read (a
// folder without access, a pipe or a device) fails the copy. Any thread.
QList<Result> moveDroppedFiles(const QList<QUrl>& urls, const QUrl& destinationFolder);

// The same on the drop queue, off the main thread, since a copy across file systems
// takes as long as the files are large. Back on the main thread every item left where
// it was is logged with the reason, then `completion` (when given) has the results.
void moveDroppedFilesInBackground(const QList<QUrl>& urls, const QUrl& destinationFolder, std::function<void(QList<Result>)> completion = {});

// "moved", "copied", ... (tests, logs).
QString outcomeName(Outcome outcome);

} // namespace FolderDrop

} // namespace palvo
