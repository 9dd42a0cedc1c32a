#pragma once

#include <QList>
#include <QString>
#include <QUrl>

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
    bool operator==(const Result&) const = default;
};

// An application the user would not want moved: a bundle with the "app" extension or a
// desktop entry.
bool isApplication(const QString& path);

// Puts each file URL into `destinationFolder`, in order; non-file URLs are skipped.
QList<Result> moveDroppedFiles(const QList<QUrl>& urls, const QUrl& destinationFolder);

// "moved", "copied", ... (tests, logs).
QString outcomeName(Outcome outcome);

} // namespace FolderDrop

} // namespace palvo
