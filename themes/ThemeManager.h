#pragma once

#include "foundation/Observation.h"
#include "foundation/Shared.h"
#include "themes/ThemeColor.h"
#include "themes/ThemeManifest.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>

namespace palvo {

// One installed theme: its decoded manifest and its folder.
struct InstalledTheme {
    std::shared_ptr<const ThemeManifest> manifest;
    QUrl bundleURL;
    bool isBundled = false;

    QString folderPath() const { return bundleURL.toLocalFile(); }
    bool operator==(const InstalledTheme& other) const;

    // The theme's preview picture: "cover_image.png", ".jpg" or ".jpeg" (the first that
    // exists) directly in its folder; none otherwise. Independent of the active theme.
    std::optional<QUrl> coverImageURL() const;
};

// `relative` appended to `folder` as a relative path (a leading "/" does not make it
// absolute), standardised; none when no regular file lies there or when the result is
// not inside `folder`, whether it climbs out with ".." or through a symbolic link. Every
// lookup of a file inside a theme folder goes through here.
std::optional<QString> existingPathInsideTheme(const QString& folder, const QString& relative);

// The owner of the installed themes and of the choice of the active one. The settings
// store reads the active theme here every time it computes an appearance value; the
// reads are tracked, so whatever shows such a value follows a theme change. A theme
// never writes a setting. Main thread only.
class ThemeManager {
    PALVO_SHARED_INSTANCE(ThemeManager)

    ObservationRegistrar registrar_;

public:
    ThemeManager();

    // Keyed by the manifest's id. Writes notify only when the map changes.
    Tracked<std::map<QString, InstalledTheme>> installedThemes { registrar_ };
    // The active theme's id, none when no theme is active. A direct write does not persist.
    Tracked<std::optional<QString>> activeThemeID { registrar_ };

    // The active theme's manifest: none when no id is set or the id names no installed
    // theme. A tracked read of the id and, when it is set, of the installed themes.
    std::shared_ptr<const ThemeManifest> activeTheme() const;
    // The active theme's folder, by the same lookup.
    std::optional<QString> activeThemeDirectory() const;

    // A path from the active manifest resolved inside the active theme's folder: none for
    // an absent or empty path, without an active theme, when the result would lie outside
    // the theme's folder (climbing out with "..", or through a symbolic link), or when
    // nothing exists there. A leading "/" does not make the path absolute.
    std::optional<QUrl> assetURL(const std::optional<QString>& relativePath) const;
    // The image "<name>.png", ".jpg" or ".jpeg" (first existing, in that order) in the
    // active theme's "assets" folder; none for an empty name or without an active theme.
    std::optional<QUrl> namedAssetURL(const QString& name) const;
    // The bundle identifiers the active theme ships an icon for: the names (without
    // extension) of its "assets" images that contain a ".", in listing order.
    QStringList activeThemeAppIconBundleIdentifiers() const;

    // Makes an installed theme active and remembers it under "palvo.activeThemeID".
    void activateTheme(const QString& id);
    // Makes no theme active and forgets the remembered id.
    void deactivateTheme();
    // Removes a theme the user installed and rescans: a built-in theme of the same id
    // takes its place (and stays active when the id was). Unknown ids and built-in themes
    // are left alone. Throws ThemeFileError when the folder cannot be removed; nothing
    // changes then.
    void deleteTheme(const QString& id);
    // Scans the built-in and the user themes folders (a user theme replaces a built-in one
    // of the same id); an active id that is no longer installed is deactivated.
    void reloadThemes();

    // "<Application Support>/Themes".
    static QString userThemesDirectory();
    // Creates the user themes folder when nothing is at its path; failures are ignored.
    static void ensureUserThemesDirectory();
    // The themes that ship with the application ("share/palvo/BuiltInThemes" beside the
    // program's folder), when that folder exists. Not "Themes": installed for one user
    // (prefix ~/.local), share/palvo is also the user's Application Support folder.
    std::optional<QString> builtInThemesDirectory() const;
    // Points the built-in folder elsewhere (none: no built-in themes).
    void setBuiltInThemesDirectory(std::optional<QString> folder) { builtInOverride_ = std::move(folder); }

private:
    const InstalledTheme* activeInstalledTheme() const;

    std::optional<std::optional<QString>> builtInOverride_;
};

} // namespace palvo
