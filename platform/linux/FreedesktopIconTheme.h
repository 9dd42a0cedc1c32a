#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace palvo {

// Finds icons by name the way freedesktop desktops look them up: in the
// user's theme, then the themes it inherits from (depth first, in their order), then
// "hicolor", each theme's directories chosen by the size they serve; then the loose
// pictures in the base folders and the pixmaps folders. Every theme's folders are read
// once, on the first lookup that needs them; after that a lookup touches no disk. Safe
// from any thread.
class FreedesktopIconTheme {
public:
    struct Folders {
        // Where themes live, most important first: ~/.icons, <XDG data home>/icons, then
        // each <XDG data dir>/icons.
        QStringList bases;
        // Where loose pictures live (/usr/share/pixmaps and the like).
        QStringList pixmaps;
    };

    // The folders of this session (HOME, XDG_DATA_HOME and XDG_DATA_DIRS as they are now).
    static Folders sessionFolders();
    // Whether a theme of that name is installed in `folders`.
    static bool isInstalled(const QString& theme, const Folders& folders);

    FreedesktopIconTheme(QString theme, Folders folders);
    ~FreedesktopIconTheme();
    FreedesktopIconTheme(const FreedesktopIconTheme&) = delete;
    FreedesktopIconTheme& operator=(const FreedesktopIconTheme&) = delete;

    const QString& theme() const { return theme_; }
    // The themes searched, in order (the user's, the inherited ones, hicolor last).
    QStringList searchedThemes() const;

    // The file of the first of `names` that a theme has, the closest to `pixelSize`;
    // each theme is asked for every name before the themes it inherits from. Then the
    // loose pictures of the first name found. None when no name has a picture.
    std::optional<QString> find(const QStringList& names, int pixelSize) const;

    // Reads every searched theme's folders and the loose pictures now, so that later
    // lookups touch no disk (called in the background as the desktop starts).
    void readFolders() const;

    // `names` as given, then each one's more generic names, made by dropping its last
    // dash-separated part each time, as the desktops' generic icon names go:
    // { "text-x-python", "text-x-generic" } → those two, then "text-x", "text".
    static QStringList withGenericFallbacks(const QStringList& names);

    // Reads an icon file at about `pixelSize` on its longer side: a scalable one drawn at
    // that size, a larger one scaled down; a smaller one as it is. Null when it does not read.
    static QImage load(const QString& path, int pixelSize);

private:
    struct Directory;
    struct Theme;

    std::shared_ptr<const Theme> themeNamed(const QString& name) const;
    // The searched themes in order, read on the first call.
    QList<std::pair<QString, std::shared_ptr<const Theme>>> chain() const;
    std::optional<QString> lookUp(const Theme& theme, const QString& name, int pixelSize) const;
    std::optional<QString> looseFile(const QString& name) const;

    const QString theme_;
    const Folders folders_;
    mutable std::mutex mutex_;
    mutable QHash<QString, std::shared_ptr<const Theme>> themes_;
    mutable std::optional<QList<std::pair<QString, std::shared_ptr<const Theme>>>> chain_;
    mutable std::optional<QHash<QString, QString>> loose_;
};

} // namespace palvo
