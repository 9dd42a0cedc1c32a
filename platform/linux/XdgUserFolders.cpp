/*
 * Maps each folder kind to a path, asking Qt for the user's own directories and naming the
 * applications folder outright.
 */
#include "platform/linux/XdgUserFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace palvo {

QString XdgUserFolders::path(Folder folder) const
{
    // Qt gives the place where the folder belongs, which need not exist yet.
    const auto location = [](QStandardPaths::StandardLocation which) { return QStandardPaths::writableLocation(which); };
    switch (folder) {
    case Folder::home: return QDir::homePath();
    case Folder::desktop: return location(QStandardPaths::DesktopLocation);
    case Folder::documents: return location(QStandardPaths::DocumentsLocation);
    case Folder::downloads: return location(QStandardPaths::DownloadLocation);
    case Folder::music: return location(QStandardPaths::MusicLocation);
    case Folder::pictures: return location(QStandardPaths::PicturesLocation);
    // XDG_VIDEOS_DIR.
    case Folder::movies: return location(QStandardPaths::MoviesLocation);
    case Folder::applications: return QStringLiteral("/usr/share/applications");
    }
    // Reached only by a value outside the cases above; callers then get an empty path.
    return {};
}

} // namespace palvo
