/*
 * Captures the look now in effect as a theme package: a folder holding theme.json and an assets
 * folder, built in a temporary work folder and zipped to the destination. exportTheme drives the
 * steps: it derives an id from the name, fills the folder, writes the manifest, then the archive.
 * One AssetCopier serves both the manifest images and the application icons, so its record of
 * taken names and finished copies spans the whole export. The assets folder must exist before the
 * copier is used, and all images must be copied before the folder is zipped.
 */
#include "themes/ThemeExport.h"

#include "foundation/Json.h"
#include "platform/linux/ZipArchive.h"
#include "settings_store/PalvoPreferences.h"
#include "themes/ThemeImport.h"
#include "themes/ThemeManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <set>

namespace palvo {

namespace {

// The archive writer reports its failures as text without a code, so this fixed number fills the
// status slot of the message: a detail of "disk full" reads "Failed to write theme archive (exit
// 1) (disk full)."
constexpr int kArchiveFailureStatus = 1;

std::optional<QString> localPath(const std::optional<QUrl>& url)
{
    // An address that is not a local file counts as no image at all, so the copier only ever gets
    // paths on disk.
    if (!url || !url->isLocalFile())
        return std::nullopt;
    return url->toLocalFile();
}

// Copies without following a link at the destination, and only a plain file.
bool copyFile(const QString& from, const QString& to)
{
    // QFile::copy returns false instead of overwriting when the destination exists, so a file
    // already exported is not replaced here.
    if (!QFileInfo(from).isFile())
        return false;
    return QFile::copy(from, to);
}

} // namespace

ThemeExportError ThemeExportError::invalidName(const QString& name)
{
    return { Kind::invalidName, QStringLiteral("The name \"%1\" can't be used as a theme identifier.").arg(name) };
}

ThemeExportError ThemeExportError::archiveFailed(int status, const QString& detail)
{
    return { Kind::archiveFailed, archiveFailureDescription(QStringLiteral("Failed to write theme archive"), status, detail) };
}

std::optional<QString> themeIDFromName(const QString& name)
{
    // "Neon  Night v2.0!" becomes "neon-night-v2.0": the first blank adds "-", the second adds
    // nothing because lastWasDash is set, and "!" is dropped. A dropped character leaves the flag
    // alone, so "a & b" gives "a-b" and not "a--b".
    QString id;
    bool lastWasDash = false;
    // Lower-casing comes before the filter, or capitals would be dropped instead of kept as a-z.
    // Going through UCS-4 makes a character outside the basic plane one step of the loop, dropped
    // as a whole.
    for (const char32_t c : name.toLower().toUcs4()) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            id += QChar(char16_t(c));
            lastWasDash = false;
        } else if (c == ' ' || c == '\t') {
            if (!lastWasDash)
                id += QLatin1Char('-');
            lastWasDash = true;
        } else if (c == '-' || c == '.' || c == '_') {
            // Only blanks are collapsed. A "-" typed in the name is added even after another, so
            // "a--b" stays as it is, while "a- b" gives "a-b".
            id += QChar(char16_t(c));
            lastWasDash = c == '-';
        }
    }
    auto trimmable = [](QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('_'); };
    qsizetype start = 0;
    qsizetype end = id.size();
    // Both bounds stop at each other, so an id of nothing but marks, such as "-._", ends empty and
    // yields none. Trimming the front also matters to isValidThemeID, which refuses an id that
    // begins with ".".
    while (start < end && trimmable(id[start]))
        ++start;
    while (end > start && trimmable(id[end - 1]))
        --end;
    id = id.mid(start, end - start);
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

QString AssetCopier::uniqueDestination(const QString& sourcePath) const
{
    const QFileInfo source(sourcePath);
    const QString fileName = source.fileName();
    if (!usedNames_.contains(fileName))
        return fileName;
    const QString suffix = source.suffix();
    // Only the last suffix is split off, so the counter lands just before it: a second
    // "sky.dark.png" becomes "sky.dark-1.png". A name without a suffix gets the counter at its
    // end.
    const QString stem = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    // usedNames_ is finite, so a free number is always reached. With photo.png and photo-1.png
    // taken, the result is photo-2.png.
    for (int counter = 1;; ++counter) {
        const QString candidate = suffix.isEmpty() ? QStringLiteral("%1-%2").arg(stem).arg(counter)
                                                   : QStringLiteral("%1-%2.%3").arg(stem).arg(counter).arg(suffix);
        if (!usedNames_.contains(candidate))
            return candidate;
    }
}

std::optional<QString> AssetCopier::copyAsset(const std::optional<QString>& sourcePath)
{
    if (!sourcePath)
        return std::nullopt;
    // The key is the source path, so one image used in several places of the look, say as left and
    // right divider, is stored once and both places refer to the same copy.
    if (const auto it = copiedRelativePaths_.find(*sourcePath); it != copiedRelativePaths_.end())
        return it->second;
    const QString fileName = uniqueDestination(*sourcePath);
    if (!copyFile(*sourcePath, QDir(assetsDir_).filePath(fileName)))
        return std::nullopt;
    const QString relative = QStringLiteral("assets/") + fileName;
    // Recorded only after the copy succeeded: a failed one leaves its name free for the next
    // image, and the same source may be tried again.
    copiedRelativePaths_[*sourcePath] = relative;
    usedNames_.insert(fileName);
    return relative;
}

void AssetCopier::copyNamedAsset(const QString& sourcePath, const QString& fileName)
{
    // A taken name is not numbered as in copyAsset, because the icon is later looked up by exactly
    // this name; a numbered copy would not be found.
    if (usedNames_.contains(fileName))
        return;
    const QString target = QDir(assetsDir_).filePath(fileName);
    // A file already lying there is kept, and its name is recorded so that uniqueDestination gives
    // later images another one.
    if (QFileInfo::exists(target)) {
        usedNames_.insert(fileName);
        return;
    }
    if (!copyFile(sourcePath, target))
        return;
    usedNames_.insert(fileName);
    copiedRelativePaths_[sourcePath] = QStringLiteral("assets/") + fileName;
}

ThemeManifest makeExportManifest(const QString& id, const QString& name, const std::optional<QString>& author,
    AssetCopier& copier)
{
    const PalvoPreferences& p = PalvoPreferences::shared();
    ThemeManifest m;
    m.schemaVersion = 1;
    m.id = id;
    m.name = name;
    m.author = author;
    m.version = QStringLiteral("1.0.0");

    // Images in this order, so that a name clash is resolved the same way every time.
    const auto windowImage = copier.copyAsset(localPath(p.effectiveWindowBackgroundImageURL()));
    // With /a/photo.png as window background and /b/photo.png as indicator, the first is stored as
    // assets/photo.png and this one as assets/photo-1.png. An image that is unset or fails to copy
    // leaves its manifest field empty, and the export goes on.
    const auto indicatorImage = copier.copyAsset(localPath(p.effectiveActiveIndicatorImageURL()));
    const auto centerDivider = copier.copyAsset(localPath(p.effectiveDividerImageURL()));
    const auto leftDivider = copier.copyAsset(localPath(p.effectiveLeftDividerImageURL()));
    const auto rightDivider = copier.copyAsset(localPath(p.effectiveRightDividerImageURL()));

    ThemeAppearance& a = m.appearance;
    a.disablesGlassLook = p.effectiveDisablesGlassLook();
    ThemeTile tile;
    tile.clipShape = rawValue(p.effectiveTileClipShape());
    tile.verticalPadding = p.effectiveTileVerticalPadding();
    tile.spacing = p.effectiveTileSpacing();
    a.tile = tile;

    ThemeWindow window;
    window.clipShape = rawValue(p.effectiveWindowClipShape());
    window.cornerRadius = p.effectiveWindowCornerRadius();
    window.backgroundImage = windowImage;
    window.backgroundImageMode = rawValue(p.effectiveWindowBackgroundImageMode());
    window.tintColor = p.effectiveWindowTintThemeColor();
    window.tintOpacity = p.effectiveWindowTintOpacity();
    window.borderColor = p.effectiveWindowBorderThemeColor();
    // A width is written only along with a colour; without one the manifest leaves the border out
    // entirely.
    if (window.borderColor)
        window.borderWidth = p.effectiveWindowBorderWidth();
    a.window = window;

    ThemeIndicators indicators;
    indicators.shape = rawValue(p.effectiveActiveIndicatorShape());
    indicators.image = indicatorImage;
    indicators.color = p.effectiveActiveIndicatorThemeColor();
    indicators.offset = p.effectiveActiveIndicatorOffset();
    indicators.scale = p.effectiveActiveIndicatorScale();
    ThemeDivider divider;
    divider.left = leftDivider;
    divider.right = rightDivider;
    divider.center = centerDivider;
    divider.mirrorLeftOnRight = p.effectiveMirrorsLeftDividerOnRight();
    divider.paddingFraction = p.effectiveDividerPaddingFraction();
    divider.offset = p.effectiveDividerOffset();
    divider.imageScale = p.effectiveDividerImageScale();
    divider.opacity = p.effectiveDividerOpacity();
    divider.color = p.effectiveDividerThemeColor();
    indicators.divider = divider;
    a.indicators = indicators;

    // The colour decides for the whole shadow: without it neither radius nor opacity reaches the
    // manifest.
    if (const auto shadowColor = p.effectiveIconShadowThemeColor())
        a.iconShadow = ThemeShadow { shadowColor, p.effectiveIconShadowRadius(), p.effectiveIconShadowOpacity() };
    return m;
}

namespace {

// The per-application icons: the user's own, else the active theme's; named after the
// bundle identifier. They are found by that name after import, not through the manifest.
void exportAppIconAssets(AssetCopier& copier)
{
    const PalvoPreferences& p = PalvoPreferences::shared();
    const ThemeManager& themes = ThemeManager::shared();
    const std::vector<AppIconOverride>& overrides = p.appIconOverrides.peek();
    // The set merges the user's overrides with the active theme's icons, so an application present
    // in both is handled once, and the order does not depend on where an identifier came from.
    std::set<QString> identifiers;
    for (const AppIconOverride& entry : overrides)
        identifiers.insert(entry.bundleIdentifier);
    for (const QString& identifier : themes.activeThemeAppIconBundleIdentifiers())
        identifiers.insert(identifier);

    for (const QString& identifier : identifiers) {
        std::optional<QString> source;
        // The first override for an identifier decides; later duplicates are not looked at. When
        // its path is empty or the file is gone, the active theme's icon is used instead.
        const auto first = std::find_if(overrides.begin(), overrides.end(),
            [&](const AppIconOverride& entry) { return entry.bundleIdentifier == identifier; });
        if (first != overrides.end() && !first->iconPath.isEmpty() && QFileInfo::exists(first->iconPath))
            source = first->iconPath;
        else
            source = localPath(themes.namedAssetURL(identifier));
        if (!source)
            continue;
        // namedAssetURL tries only these three extensions in lower case, so the copy has to carry
        // one of them: "Icon.JPG" for org.example.editor is stored as org.example.editor.jpg.
        QString extension = QFileInfo(*source).suffix().toLower();
        if (extension != QLatin1String("png") && extension != QLatin1String("jpg") && extension != QLatin1String("jpeg"))
            extension = QStringLiteral("png");
        copier.copyNamedAsset(*source, identifier + QLatin1Char('.') + extension);
    }
}

} // namespace

QString exportTheme(const QString& name, const QString& destinationPath, const std::optional<QString>& author)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw ThemeExportError::invalidName(name);
    // themeIDFromName sets no limit on length, so its result still has to pass isValidThemeID,
    // which refuses more than 128 characters. The error quotes the name as the user typed it, not
    // the trimmed one.
    const std::optional<QString> id = themeIDFromName(trimmed);
    if (!id || !isValidThemeID(*id))
        throw ThemeExportError::invalidName(name);

    const QString workFolder = newThemeWorkFolder(QStringLiteral("export"));
    if (!QDir().mkpath(workFolder))
        throw ThemeFileError(workFolder, QStringLiteral("The work folder could not be created"));
    // newThemeWorkFolder only makes up a path, so the folder is created first and then tied to
    // this object, whose destructor removes it on return and on every throw below.
    struct Cleanup {
        QString path;
        ~Cleanup() { QDir(path).removeRecursively(); }
    } cleanup { workFolder };

    const QString themeFolder = QDir(workFolder).filePath(*id);
    const QString assets = QDir(themeFolder).filePath(QStringLiteral("assets"));
    if (!QDir().mkpath(assets))
        throw ThemeFileError(assets, QStringLiteral("The folder could not be created"));
    AssetCopier copier(assets);
    const ThemeManifest manifest = makeExportManifest(*id, trimmed, author, copier);
    // Runs after the manifest images have claimed their names; an icon whose name is taken by then
    // is skipped.
    exportAppIconAssets(copier);

    QSaveFile manifestFile(QDir(themeFolder).filePath(QStringLiteral("theme.json")));
    // The three steps run in order and stop at the first failure. Without a successful commit
    // QSaveFile leaves no theme.json behind.
    if (!manifestFile.open(QIODevice::WriteOnly) || manifestFile.write(json::encode(manifest.toJson(), json::Format::PrettySorted)) < 0 || !manifestFile.commit())
        throw ThemeFileError(manifestFile.fileName(), manifestFile.errorString());

    // Written beside the destination and renamed over it only when complete.
    QSaveFile package(destinationPath);
    if (!package.open(QIODevice::WriteOnly))
        throw ThemeFileError(destinationPath, package.errorString());
    // A returned text means failure. The partial package is then discarded without a commit, so a
    // file already at the destination keeps its content.
    if (const auto failure = writeZipOfFolder(themeFolder, package)) {
        package.cancelWriting();
        throw ThemeExportError::archiveFailed(kArchiveFailureStatus, *failure);
    }
    if (!package.commit())
        throw ThemeFileError(destinationPath, package.errorString());
    return destinationPath;
}

} // namespace palvo
