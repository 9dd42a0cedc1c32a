#pragma once

#include <QHash>
#include <QString>

namespace palvo {

// The kind an item shows and sorts by: its type's description, found by its name (a
// folder is a folder, whatever its name). One instance serves one sort: names that only
// the end of their name decides (every "*.…" pattern of the type database) share one
// lookup per distinct ending, so a folder of thousands of files of a few types asks the
// type database a few times; names that another pattern could match ("Makefile",
// "README…", "…~") are looked up on their own.
class FolderItemKinds final {
public:
    QString kindOf(const QString& fileName, bool isDirectory);

private:
    QString describe(const QString& mimeName);

    QHash<QString, QString> kindByEnding_;
    QHash<QString, QString> descriptionByType_;
    QString directoryKind_;
};

} // namespace palvo
