#pragma once

#include "platform/DesktopIcons.h"
#include "platform/linux/FreedesktopIconTheme.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

namespace palvo {

// The pictures of a freedesktop desktop: its icon theme (through FreedesktopIconTheme),
// files by their content type as GIO knows it (the type's themed icon names, then the
// desktops' generic icon names), folders by the user's special folders
// (Home, Desktop, Documents, Downloads, Music, Pictures, Videos), the file managers'
// thumbnail cache. A content type's or folder's picture is made once per size and kept
// (a folder of thousands of text files costs one lookup); an icon name's file is found
// once per size, its picture kept by the caller's cache.
class LinuxDesktopIcons final : public DesktopIcons {
public:
    // The user's icon theme: the one the settings daemon announces (XSETTINGS), else the
    // one GTK's settings files name, else Qt's platform theme's, else Adwaita (the theme
    // GTK applications fall back to) when it is installed, else hicolor. Names of themes
    // that are not installed are passed over.
    static QString userThemeName(const QString& settingsDaemonTheme, const QString& qtTheme, const FreedesktopIconTheme::Folders& folders);
    // The content type GIO gives the file: by its name, and by its first bytes when the
    // name leaves it uncertain.
    static QString contentType(const QString& path);
    // The icon names of a content type, the most specific first, with the generic ones.
    static QStringList contentTypeIconNames(const QString& contentType);

    LinuxDesktopIcons(QString theme, FreedesktopIconTheme::Folders folders, QString thumbnailFolder);

    const FreedesktopIconTheme& theme() const { return theme_; }

    QImage namedIcon(const QString& icon, int pixelSize) const override;
    QImage genericApplicationIcon(int pixelSize) const override;
    QImage fileIcon(const QString& path, int pixelSize) const override;
    std::optional<QImage> thumbnail(const QString& path, int pixelSize) const override;

private:
    enum class Drawn { document, folder, application };
    // The picture of the first of `names` the theme has, kept under `key` and the size;
    // the drawn picture when the theme has none.
    QImage kindPicture(const QString& key, const QStringList& names, int pixelSize, Drawn drawn) const;
    std::optional<QString> fileOf(const QStringList& names, int pixelSize) const;

    FreedesktopIconTheme theme_;
    const QString thumbnails_;
    struct SpecialFolder {
        QString path;
        QString icon;
    };
    QList<SpecialFolder> specialFolders_;
    mutable std::mutex mutex_;
    mutable QCache<QString, QImage> pictures_ { 96 };
    mutable QHash<QString, std::optional<QString>> files_;
};

} // namespace palvo
