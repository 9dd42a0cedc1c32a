/*
 * Finds the picture for a path or an icon name at a requested pixel size. A file goes from its
 * content type to a list of icon names, from the names to a theme file and from there to an image;
 * a drawn picture steps in when the theme yields none. Found files and finished pictures are
 * cached under one mutex, while searching and loading run outside it, so two threads may do the
 * same work and the later insert replaces the earlier. The GIO header precedes the Qt ones because
 * it has a struct member called signals, a word Qt defines as a macro.
 */
#include <gio/gio.h>

#include "platform/linux/LinuxDesktopIcons.h"

#include "foundation/OutsideFiles.h"
#include "platform/GenericIcons.h"
#include "platform/linux/FreedesktopThumbnails.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <limits>

namespace palvo {

namespace {

QString fromUtf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// The value of `key` in the [Settings] group of a GTK settings file.
QString gtkSetting(const QString& file, const QString& key)
{
    const std::optional<QByteArray> bytes = outside_files::read(file, outside_files::maximumDesktopFileBytes);
    if (!bytes)
        return {};
    bool inSettings = false;
    for (const QByteArray& raw : bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inSettings = line == QLatin1String("[Settings]");
            continue;
        }
        // Only the first equals sign splits the line, so a value may contain more of them.
        // Position 0 means an empty key and -1 no pair; both are skipped.
        const qsizetype equals = line.indexOf(u'=');
        if (!inSettings || equals <= 0 || line.left(equals).trimmed() != key)
            continue;
        QString value = line.mid(equals + 1).trimmed();
        // One surrounding pair of quotes is dropped. The size check keeps a lone quote character,
        // which is both start and end, from counting as a pair.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// Gives different spellings of a folder one form, so that they can be compared as text:
// /home/u/./Music/ becomes /home/u/Music. Symbolic links are not resolved, and the root stays "/".
QString normalizedFolder(const QString& path)
{
    QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
    return clean;
}

bool hasImageExtension(const QString& name)
{
    return name.endsWith(QLatin1String(".png")) || name.endsWith(QLatin1String(".svg")) || name.endsWith(QLatin1String(".xpm"));
}

} // namespace

QString LinuxDesktopIcons::userThemeName(const QString& settingsDaemonTheme, const QString& qtTheme, const FreedesktopIconTheme::Folders& folders)
{
    QStringList candidates { settingsDaemonTheme };
    // Within each configuration folder the gtk-3.0 file comes before the gtk-4.0 one. A file that
    // is missing or lacks the key adds an empty candidate.
    for (const QString& root : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        for (const char* gtk : { "gtk-3.0", "gtk-4.0" })
            candidates.append(gtkSetting(root + u'/' + QLatin1String(gtk) + QStringLiteral("/settings.ini"), QStringLiteral("gtk-icon-theme-name")));
    // Qt names hicolor when it knows of no theme; that is where every search ends anyway.
    if (qtTheme != QLatin1String("hicolor"))
        candidates.append(qtTheme);
    candidates.append(QStringLiteral("Adwaita"));
    for (const QString& candidate : candidates)
        if (FreedesktopIconTheme::isInstalled(candidate, folders))
            return candidate;
    // Returned without an installation check, so the answer is never empty.
    return QStringLiteral("hicolor");
}

QString LinuxDesktopIcons::contentType(const QString& path)
{
    // stat and GLib take the name as bytes in the file system's encoding, not as a QString.
    const QByteArray name = QFile::encodeName(path);
    // What is no plain file is known by its kind, never by its content: reading a named
    // pipe waits for a writer that may never come.
    struct stat status {};
    // stat follows symbolic links, so a link to a pipe counts as a pipe. When it fails, the kind
    // checks are skipped and the guess below goes by the name alone.
    const bool exists = ::stat(name.constData(), &status) == 0;
    if (exists && S_ISFIFO(status.st_mode))
        return QStringLiteral("inode/fifo");
    if (exists && S_ISSOCK(status.st_mode))
        return QStringLiteral("inode/socket");
    if (exists && S_ISCHR(status.st_mode))
        return QStringLiteral("inode/chardevice");
    if (exists && S_ISBLK(status.st_mode))
        return QStringLiteral("inode/blockdevice");
    gboolean uncertain = FALSE;
    char* type = g_content_type_guess(name.constData(), nullptr, 0, &uncertain);
    if (uncertain) {
        // Like the file managers: a look at the first bytes settles what the name does not
        // (of a regular file only: a pipe's would never come).
        QFile file;
        // The size limit is lifted because no more than 4096 bytes are read, however large the
        // file. If it cannot be opened, the guess made from the name stands.
        if (outside_files::open(file, path, std::numeric_limits<qint64>::max())) {
            const QByteArray head = file.read(4096);
            // GLib allocates each guess anew, so the first is freed before its pointer is
            // overwritten; the g_free at the end releases whichever guess is left.
            g_free(type);
            type = g_content_type_guess(name.constData(), reinterpret_cast<const guchar*>(head.constData()), static_cast<gsize>(head.size()),
                nullptr);
        }
    }
    QString result = fromUtf8(type);
    g_free(type);
    return result;
}

QStringList LinuxDesktopIcons::contentTypeIconNames(const QString& contentType)
{
    QStringList names;
    // The icon is a reference owned here, while the array of names belongs to the icon. The names
    // are therefore copied before the unref.
    if (GIcon* icon = g_content_type_get_icon(contentType.toUtf8().constData())) {
        if (G_IS_THEMED_ICON(icon))
            if (const gchar* const* themed = g_themed_icon_get_names(G_THEMED_ICON(icon)))
                for (; *themed; ++themed)
                    names.append(fromUtf8(*themed));
        g_object_unref(icon);
    }
    return FreedesktopIconTheme::withGenericFallbacks(names);
}

LinuxDesktopIcons::LinuxDesktopIcons(QString theme, FreedesktopIconTheme::Folders folders, QString thumbnailFolder)
    : theme_(std::move(theme), std::move(folders))
    , thumbnails_(std::move(thumbnailFolder))
{
    // Home first: a special folder the user turned off points at the home folder.
    const std::pair<QStandardPaths::StandardLocation, const char*> special[] = {
        { QStandardPaths::HomeLocation, "user-home" },
        { QStandardPaths::DesktopLocation, "user-desktop" },
        { QStandardPaths::DocumentsLocation, "folder-documents" },
        { QStandardPaths::DownloadLocation, "folder-download" },
        { QStandardPaths::MusicLocation, "folder-music" },
        { QStandardPaths::PicturesLocation, "folder-pictures" },
        { QStandardPaths::MoviesLocation, "folder-videos" },
    };
    for (const auto& [location, icon] : special) {
        const QString path = QStandardPaths::writableLocation(location);
        if (!path.isEmpty())
            specialFolders_.append(SpecialFolder { normalizedFolder(path), QString::fromLatin1(icon) });
    }
}

// Remembers the theme's answer for a list of names and a size. A failed search is kept too, as an
// empty optional, so an absent icon is searched for once and not at every call. Entries are never
// dropped.
std::optional<QString> LinuxDesktopIcons::fileOf(const QStringList& names, int pixelSize) const
{
    // The order of the names is part of the key: "folder-music|folder@48".
    const QString key = names.join(u'|') + u'@' + QString::number(pixelSize);
    {
        std::lock_guard lock(mutex_);
        if (auto it = files_.constFind(key); it != files_.constEnd())
            return *it;
    }
    std::optional<QString> file = theme_.find(names, pixelSize);
    std::lock_guard lock(mutex_);
    files_.insert(key, file);
    return file;
}

// The cache sees only the key and the size, so one key must always come with the same names and
// the same drawn fallback; otherwise the first caller's picture would be handed to the others.
QImage LinuxDesktopIcons::kindPicture(const QString& key, const QStringList& names, int pixelSize, Drawn drawn) const
{
    const QString sized = key + u'@' + QString::number(pixelSize);
    {
        // This lock has to end before fileOf is called, which takes the same non-recursive mutex
        // and would deadlock.
        std::lock_guard lock(mutex_);
        // The image is copied while the lock is held, since an insert from another thread may
        // delete the cached object. The copy shares its pixels, so it costs little.
        if (const QImage* kept = pictures_.object(sized))
            return *kept;
    }
    QImage picture;
    if (auto file = fileOf(names, pixelSize))
        picture = FreedesktopIconTheme::load(*file, pixelSize);
    // A null picture means that no file was found or that the file did not load.
    if (picture.isNull())
        picture = drawn == Drawn::application ? GenericIcons::application(pixelSize)
                                              : GenericIcons::fileSystemItem(drawn == Drawn::folder, pixelSize);
    std::lock_guard lock(mutex_);
    // The cache owns the new image. Each entry costs 1 whatever its pixel size, so 96 pictures fit
    // before the least recently used ones go.
    pictures_.insert(sized, new QImage(picture));
    return picture;
}

// Unlike kindPicture, this draws no substitute: a null image tells the caller that nothing was
// found.
QImage LinuxDesktopIcons::namedIcon(const QString& icon, int pixelSize) const
{
    if (icon.isEmpty())
        return {};
    if (QFileInfo(icon).isAbsolute())
        return FreedesktopIconTheme::load(icon, pixelSize);
    // Older entries name the picture's file; the theme knows it without the extension.
    QStringList names { icon };
    // For "firefox.png" the list becomes "firefox", "firefox.png".
    if (hasImageExtension(icon))
        names.prepend(icon.left(icon.lastIndexOf(u'.')));
    if (auto file = fileOf(names, pixelSize))
        return FreedesktopIconTheme::load(*file, pixelSize);
    return {};
}

QImage LinuxDesktopIcons::genericApplicationIcon(int pixelSize) const
{
    return kindPicture(QStringLiteral("application"), { QStringLiteral("application-x-executable") }, pixelSize, Drawn::application);
}

QImage LinuxDesktopIcons::fileIcon(const QString& path, int pixelSize) const
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return kindPicture(QStringLiteral("missing"), { QStringLiteral("application-x-generic"), QStringLiteral("text-x-generic") }, pixelSize,
            Drawn::document);
    if (info.isDir()) {
        // The first match wins, in the constructor's order, so a Music folder set to the home
        // folder gets "user-home".
        const QString folder = normalizedFolder(path);
        for (const SpecialFolder& special : specialFolders_)
            if (special.path == folder)
                return kindPicture(QStringLiteral("folder:") + special.icon, { special.icon, QStringLiteral("folder") }, pixelSize, Drawn::folder);
        return kindPicture(QStringLiteral("folder"), { QStringLiteral("folder"), QStringLiteral("inode-directory") }, pixelSize, Drawn::folder);
    }
    const QString type = contentType(path);
    return kindPicture(QStringLiteral("type:") + type, contentTypeIconNames(type), pixelSize, Drawn::document);
}

std::optional<QImage> LinuxDesktopIcons::thumbnail(const QString& path, int pixelSize) const
{
    return FreedesktopThumbnails::cached(path, pixelSize, thumbnails_);
}

} // namespace palvo
