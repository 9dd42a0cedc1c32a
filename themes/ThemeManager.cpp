#include "themes/ThemeManager.h"

#include "foundation/Json.h"
#include "foundation/Paths.h"
#include "foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace palvo {

namespace {

const QString kActiveThemeIDKey = QStringLiteral("palvo.activeThemeID");

// `relative` appended to `folder` as a relative path, standardised; none when the result
// is not inside `folder` or nothing exists there. Symbolic links are followed for the
// test, so a link inside the folder that points out of it does not count.
std::optional<QString> existingPathInside(const QString& folder, const QString& relative)
{
    const QString base = QDir::cleanPath(folder);
    const QString joined = QDir::cleanPath(base + QLatin1Char('/') + relative);
    if (!joined.startsWith(base + QLatin1Char('/')))
        return std::nullopt;
    const QFileInfo info(joined);
    if (!info.exists())
        return std::nullopt;
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    if (canonicalBase.isEmpty() || !canonical.startsWith(canonicalBase + QLatin1Char('/')))
        return std::nullopt;
    return joined;
}

std::map<QString, InstalledTheme> scanThemesDirectory(const QString& folder, bool isBundled)
{
    std::map<QString, InstalledTheme> themes;
    const QDir dir(folder);
    // Hidden entries are skipped; a symbolic link is not followed, so it is no theme folder.
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        QFile file(QDir(entry.filePath()).filePath(QStringLiteral("theme.json")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        try {
            auto manifest = std::make_shared<const ThemeManifest>(ThemeManifest::decode(file.readAll()));
            const QString id = manifest->id;
            themes[id] = InstalledTheme { std::move(manifest), QUrl::fromLocalFile(entry.filePath()), isBundled };
        } catch (const JsonError&) {
            // A folder whose manifest does not decode is no theme.
        }
    }
    return themes;
}

} // namespace

bool InstalledTheme::operator==(const InstalledTheme& other) const
{
    const bool sameManifest = manifest == other.manifest || (manifest && other.manifest && *manifest == *other.manifest);
    return sameManifest && bundleURL == other.bundleURL && isBundled == other.isBundled;
}

ThemeManager::ThemeManager()
{
    activeThemeID.setSilently(UserDefaults::standard().string(kActiveThemeIDKey));
    QDir().mkpath(userThemesDirectory());
    reloadThemes();
}

const InstalledTheme* ThemeManager::activeInstalledTheme() const
{
    const auto& id = activeThemeID.get();
    if (!id)
        return nullptr;
    const auto& themes = installedThemes.get();
    const auto it = themes.find(*id);
    return it == themes.end() ? nullptr : &it->second;
}

std::shared_ptr<const ThemeManifest> ThemeManager::activeTheme() const
{
    const InstalledTheme* theme = activeInstalledTheme();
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
    const auto path = existingPathInside(*folder, *relativePath);
    return path ? std::optional(QUrl::fromLocalFile(*path)) : std::nullopt;
}

std::optional<QUrl> ThemeManager::namedAssetURL(const QString& name) const
{
    if (name.isEmpty())
        return std::nullopt;
    const auto folder = activeThemeDirectory();
    if (!folder)
        return std::nullopt;
    for (const char* extension : { "png", "jpg", "jpeg" }) {
        const QString relative = QStringLiteral("assets/") + name + QLatin1Char('.') + QLatin1StringView(extension);
        if (const auto path = existingPathInside(*folder, relative))
            return QUrl::fromLocalFile(*path);
    }
    return std::nullopt;
}

void ThemeManager::activateTheme(const QString& id)
{
    if (!installedThemes.peek().contains(id))
        return;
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

void ThemeManager::reloadThemes()
{
    std::map<QString, InstalledTheme> themes;
    if (const auto builtIn = builtInThemesDirectory())
        themes = scanThemesDirectory(*builtIn, true);
    for (auto& [id, theme] : scanThemesDirectory(userThemesDirectory(), false))
        themes[id] = std::move(theme);
    installedThemes.set(std::move(themes));
    if (const auto& id = activeThemeID.peek(); id && !installedThemes.peek().contains(*id))
        deactivateTheme();
}

QString ThemeManager::userThemesDirectory() { return QDir(paths::applicationSupportDirectory()).filePath(QStringLiteral("Themes")); }

std::optional<QString> ThemeManager::builtInThemesDirectory()
{
    // No themes ship with the application yet.
    return std::nullopt;
}

} // namespace palvo
