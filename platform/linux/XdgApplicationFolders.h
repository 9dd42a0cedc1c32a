#pragma once

#include "platform/ApplicationFolders.h"

namespace palvo {

// The desktop's applications: the desktop entries of the XDG application folders
// (the user's data home first, then the system data folders, in precedence order),
// read through GIO's desktop-entry support. An entry's id is its path below the
// folder with "/" turned into "-" and without ".desktop" ("kde/okular.desktop" is
// "kde-okular"). Entries that hide themselves (Hidden), stay out of menus (NoDisplay)
// or are not shown on this desktop (OnlyShowIn, NotShowIn) claim their id without
// being listed, so they also hide a lower-precedence entry of the same id. Names are
// the entry's Name in the user's language. Watching follows a folder's direct contents.
class XdgApplicationFolders final : public ApplicationFolders {
public:
    // The folders from the XDG environment (XDG_DATA_HOME, XDG_DATA_DIRS).
    XdgApplicationFolders();
    // Exactly these folders, in this order.
    explicit XdgApplicationFolders(QStringList folders);

    QStringList folderPaths() const override { return folders_; }
    ApplicationFolderListing list(const QString& folderPath) const override;
    Cancellable watch(const QString& folderPath, std::function<void()> changed) override;

    // An entry file larger than this is refused whole, and so is one whose name is
    // longer than `maximumNameLength`: no application is named by a book.
    static constexpr qint64 maximumEntryBytes = 1 << 20;
    static constexpr qsizetype maximumNameLength = 1024;

    // The entry at `path`, named by `desktopID`; an empty identifier when it is not a
    // usable application entry (unreadable, not a regular file, malformed, not an
    // application, its program (TryExec, or Exec's first word) not installed, or beyond
    // the bounds above, which is logged).
    static FoundApplication readEntry(const QString& path, const QString& desktopID);
    // The same for an entry's bytes: the identity, name and visibility, no file facts.
    static FoundApplication readEntryData(const QByteArray& data, const QString& desktopID);

private:
    QStringList folders_;
};

} // namespace palvo
