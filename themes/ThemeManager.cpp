/*
 * Scans the built-in and the user themes folder into a map keyed by manifest id and tracks which
 * theme is active, both in memory and in the user defaults. Lookups start from
 * activeInstalledTheme, and file lookups go on through existingPathInsideTheme, so they give
 * nothing without an active theme or for a path that leads out of its folder. reloadThemes is the
 * one place that fills the map; it has to run after each change on disk, and it drops an active id
 * that no longer has a theme.
 */
#include "themes/ThemeManager.h"

#include "foundation/Json.h"
#include "foundation/OutsideFiles.h"
#include "foundation/Paths.h"
#include "foundation/UserDefaults.h"
#include "themes/ThemeErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace palvo {

namespace {

const QString kActiveThemeIDKey = QStringLiteral("palvo.activeThemeID");
const QString kManifestName = QStringLiteral("theme.json");
const QString kAssetsFolder = QStringLiteral("assets");

std::map<QString, InstalledTheme> scanThemesDirectory(const QString& folder, bool isBundled)
{
    std::map<QString, InstalledTheme> themes;
    const QDir dir(folder);
    // Hidden entries are not listed; a symbolic link is not followed, so it is no theme folder.
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QFileInfo manifestInfo(QDir(entry.filePath()).filePath(kManifestName));
        // A linked manifest is skipped before reading, since the read would follow it to a file
        // outside the theme folder.
        if (manifestInfo.isSymLink())
            continue;
        const std::optional<QByteArray> bytes = outside_files::read(manifestInfo.filePath(), ThemeManifest::maximumBytes);
        if (!bytes)
            continue;
        try {
            auto manifest = std::make_shared<const ThemeManifest>(ThemeManifest::decode(*bytes));
            // Copied out first, because the next line moves the manifest away. The key is the id
            // in the manifest, not the folder name: if folders "alpha" and "beta" both declare
            // "neon", the later one in name order, "beta", stays in the map.
            const QString id = manifest->id;
            themes[id] = InstalledTheme { std::move(manifest), QUrl::fromLocalFile(entry.filePath()), isBundled };
        } catch (const JsonError&) {
            // A folder whose manifest does not decode is no theme.
        }
    }
    return themes;
}

} // namespace

std::optional<QString> existingPathInsideTheme(const QString& folder, const QString& relative)
{
    // cleanPath resolves ".." in the text alone: for /t/neon, "../other/a.png" becomes
    // /t/other/a.png and is refused. The "/" at the end of the prefix matters too, or
    // "../neon2/a.png" would pass as lying inside /t/neon.
    const QString base = QDir::cleanPath(folder);
    const QString joined = QDir::cleanPath(base + QLatin1Char('/') + relative);
    if (!joined.startsWith(base + QLatin1Char('/')))
        return std::nullopt;
    // Only a regular file: a pipe or a device there would hold whoever reads it.
    if (!outside_files::isRegularFile(joined))
        return std::nullopt;
    const QFileInfo info(joined);
    // Links are followed for the test, so a link inside the folder that points out of it
    // does not count.
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    // Both sides are resolved, so a themes folder that is itself reached through a link still
    // matches. A path that cannot be resolved gives an empty string and is refused. The result is
    // the joined path, not the resolved one.
    if (canonicalBase.isEmpty() || !canonical.startsWith(canonicalBase + QLatin1Char('/')))
        return std::nullopt;
    return joined;
}

bool InstalledTheme::operator==(const InstalledTheme& other) const
{
    // Each scan builds new manifest objects, so differing pointers are followed by a comparison of
    // content; a rescan of unchanged files thus gives equal themes. Two null manifests count as
    // equal.
    const bool sameManifest = manifest == other.manifest || (manifest && other.manifest && *manifest == *other.manifest);
    return sameManifest && bundleURL == other.bundleURL && isBundled == other.isBundled;
}

std::optional<QUrl> InstalledTheme::coverImageURL() const
{
    // The first name that exists wins, so a PNG cover is preferred over a JPEG.
    for (const char* name : { "cover_image.png", "cover_image.jpg", "cover_image.jpeg" })
        if (const auto path = existingPathInsideTheme(folderPath(), QLatin1StringView(name)))
            return QUrl::fromLocalFile(*path);
    return std::nullopt;
}

ThemeManager::ThemeManager()
{
    // The stored id is taken over unchecked, since no theme is known yet. reloadThemes below must
    // come after it: it scans the folders and clears the id when no theme has it.
    activeThemeID.setSilently(UserDefaults::standard().string(kActiveThemeIDKey));
    ensureUserThemesDirectory();
    reloadThemes();
}

const InstalledTheme* ThemeManager::activeInstalledTheme() const
{
    const auto& id = activeThemeID.get();
    if (!id)
        return nullptr;
    const auto& themes = installedThemes.get();
    const auto it = themes.find(*id);
    // Points into the map held by installedThemes, so it must not be kept across reloadThemes,
    // which replaces that map.
    return it == themes.end() ? nullptr : &it->second;
}

std::shared_ptr<const ThemeManifest> ThemeManager::activeTheme() const
{
    const InstalledTheme* theme = activeInstalledTheme();
    // Shares ownership, unlike the plain pointer above, so a caller may keep the manifest after a
    // rescan.
    return theme ? theme->manifest : nullptr;
}

std::optional<QString> ThemeManager::activeThemeDirectory() const
{
    const InstalledTheme* theme = activeInstalledTheme();
    return theme ? std::optional(theme->folderPath()) : std::nullopt;
}

std::optional<QUrl> ThemeManager::assetURL(const std::optional<QString>& relativePath) const
{
    if (!relativePath || relativePath->isEmpty())
        return std::nullopt;
    const auto folder = activeThemeDirectory();
    if (!folder)
        return std::nullopt;
    const auto path = existingPathInsideTheme(*folder, *relativePath);
    return path ? std::optional(QUrl::fromLocalFile(*path)) : std::nullopt;
}

std::optional<QUrl> ThemeManager::namedAssetURL(const QString& name) const
{
    if (name.isEmpty())
        return std::nullopt;
    const auto folder = activeThemeDirectory();
    if (!folder)
        return std::nullopt;
    // For org.example.editor this tries assets/org.example.editor.png, then .jpg, then .jpeg, and
    // takes the first that exists inside the theme.
    for (const char* extension : { "png", "jpg", "jpeg" }) {
        const QString relative = kAssetsFolder + QLatin1Char('/') + name + QLatin1Char('.') + QLatin1StringView(extension);
        if (const auto path = existingPathInsideTheme(*folder, relative))
            return QUrl::fromLocalFile(*path);
    }
    return std::nullopt;
}

QStringList ThemeManager::activeThemeAppIconBundleIdentifiers() const
{
    QStringList identifiers;
    const auto folder = activeThemeDirectory();
    if (!folder)
        return identifiers;
    const QDir assets(QDir(*folder).filePath(kAssetsFolder));
    for (const QString& fileName : assets.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        // Split at the last dot, as identifiers contain dots themselves: "org.example.editor.png"
        // gives the name org.example.editor and the extension png. Names without a dot, or with
        // only a leading one, are passed over.
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0)
            continue;
        const QString extension = fileName.mid(dot + 1).toLower();
        if (extension != QLatin1String("png") && extension != QLatin1String("jpg") && extension != QLatin1String("jpeg"))
            continue;
        const QString name = fileName.left(dot);
        // An ordinary picture (background.png) is no application's icon; a link that
        // leads out of the theme is no icon of the theme.
        if (!name.contains(QLatin1Char('.')) || !existingPathInsideTheme(*folder, kAssetsFolder + QLatin1Char('/') + fileName))
            continue;
        // An identifier with both a .png and a .jpg file is listed twice; a caller that needs each
        // once has to merge them, as the export does with a set.
        identifiers.append(name);
    }
    return identifiers;
}

void ThemeManager::activateTheme(const QString& id)
{
    // An unknown id is ignored without an error and the active theme stays, so a newly installed
    // theme can be activated only after reloadThemes has found it.
    if (!installedThemes.peek().contains(id))
        return;
    // Activating the active theme again neither sets the value nor writes the defaults.
    if (activeThemeID.peek() == id)
        return;
    activeThemeID.set(id);
    UserDefaults::standard().set(kActiveThemeIDKey, id);
}

void ThemeManager::deactivateTheme()
{
    if (!activeThemeID.peek())
        return;
    activeThemeID.set(std::nullopt);
    UserDefaults::standard().remove(kActiveThemeIDKey);
}

void ThemeManager::deleteTheme(const QString& id)
{
    const auto& themes = installedThemes.peek();
    const auto it = themes.find(id);
    // Bundled and unknown themes are left alone without an error; only a theme from the user
    // folder can be deleted.
    if (it == themes.end() || it->second.isBundled)
        return;
    // Moved aside first, in one step: when that fails nothing has changed. The hidden
    // remains are never scanned, even if removing them fails part way.
    const QString folder = it->second.folderPath();
    const QFileInfo info(folder);
    // The new name lies in the same parent folder, so the rename stays on one disk. For a folder
    // "neon" it is ".neon.removed-<uuid>".
    const QString aside = info.dir().filePath(
        QStringLiteral(".%1.removed-%2").arg(info.fileName(), QUuid::createUuid().toString(QUuid::WithoutBraces)));
    if (!QDir().rename(folder, aside))
        throw ThemeFileError(folder, QStringLiteral("The theme folder could not be removed"));
    QDir(aside).removeRecursively();
    // The iterator is not used past this point, as the map is replaced. If a bundled theme has the
    // same id, it reappears in place of the deleted one and stays active if that was; otherwise an
    // active id is cleared.
    reloadThemes();
}

void ThemeManager::reloadThemes()
{
    std::map<QString, InstalledTheme> themes;
    // Built-in themes go in first, so that a user theme with the same id overwrites the bundled
    // one below.
    if (const auto builtIn = builtInThemesDirectory())
        themes = scanThemesDirectory(*builtIn, true);
    for (auto& [id, theme] : scanThemesDirectory(userThemesDirectory(), false))
        themes[id] = std::move(theme);
    installedThemes.set(std::move(themes));
    // Must follow the set above, since the active id is checked against the new map.
    if (const auto& id = activeThemeID.peek(); id && !installedThemes.peek().contains(*id))
        deactivateTheme();
}

QString ThemeManager::userThemesDirectory() { return QDir(paths::applicationSupportDirectory()).filePath(QStringLiteral("Themes")); }

void ThemeManager::ensureUserThemesDirectory()
{
    const QString folder = userThemesDirectory();
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
}

std::optional<QString> ThemeManager::builtInThemesDirectory() const
{
    // An override replaces the search below altogether and is returned without a check that the
    // folder exists.
    if (builtInOverride_)
        return *builtInOverride_;
    // applicationDirPath needs an application object; without one there are no built-in themes,
    // only the user's.
    if (!QCoreApplication::instance())
        return std::nullopt;
    // Relative to the program's own folder: a binary in /usr/bin looks in
    // /usr/share/palvo/BuiltInThemes, and another install prefix works the same way.
    const QString folder
        = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/palvo/BuiltInThemes"));
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    return folder;
}

} // namespace palvo
