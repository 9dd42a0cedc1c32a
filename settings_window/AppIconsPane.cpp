/*
 * Collects the apps and folders whose icons can be replaced, describes each as a row, and stores,
 * removes and previews the replacements. A kind and a key identify a row throughout: the key is a
 * bundle identifier for an app, a raw state for the Trash and a path for a folder, and the
 * Launchpad and Start Menu rows leave it empty. Rows are snapshots of the preferences, so they
 * must be built again after a change. Apps not yet known come from OtherAppsLoader, which scans on
 * a queue and drops results that have become stale.
 */
#include "settings_window/AppIconsPane.h"

#include "dock_model/IconCacheService.h"
#include "foundation/Localization.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "platform/ApplicationFolders.h"
#include "platform/FileDisplayName.h"
#include "platform/Platform.h"
#include "settings_store/PalvoPreferences.h"
#include "themes/ThemeManager.h"
#include "tiles/TileImages.h"
#include "workspace/WorkspaceService.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <set>

namespace palvo {

namespace {

const QString kFinder = QStringLiteral("com.apple.finder");
const QString kLaunchpadIcon = QStringLiteral("com.apple.Spotlight");

bool isHiddenName(const QString& name) { return name.startsWith(QLatin1Char('.')); }

QString lastPathComponent(const QString& path)
{
    QString trimmed = path;
    // Trailing slashes go first, since the section after the last one would be empty: "/a/b/"
    // gives "b". The root "/" keeps its slash and gives an empty name.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed.section(QLatin1Char('/'), -1);
}

// No URL and a file that yields no image both give nullopt, so the previews fall back to the
// default icon in either case.
std::optional<QImage> loadedImage(const std::optional<QUrl>& url)
{
    if (!url)
        return std::nullopt;
    return IconCacheService::shared().imageFromFile(*url);
}

} // namespace

std::vector<AppSettingsEntry> knownAppEntries()
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    // A set, because the sources below overlap: an app that is running, pinned and overridden gets
    // one entry. Finder is put in first, so it is listed even when no source names it.
    std::set<QString> identifiers { kFinder };
    for (const RunningApp& app : WorkspaceService::shared().runningApps().get())
        identifiers.insert(app.bundleIdentifier);
    for (const AppIconOverride& record : prefs.appIconOverrides())
        identifiers.insert(record.bundleIdentifier);
    for (const WidgetPlacement& placement : prefs.widgetPlacements())
        identifiers.insert(placement.ownerBundleIdentifier);
    for (const PinnedTileItem& item : prefs.pinnedItems()) {
        if (item.bundleIdentifier)
            identifiers.insert(*item.bundleIdentifier);
        for (const QString& member : item.folderBundleIdentifiers)
            identifiers.insert(member);
    }
    std::vector<AppSettingsEntry> entries;
    for (const QString& identifier : identifiers) {
        // The sources insert identifiers unchecked, so an empty one is dropped here, once for all
        // of them.
        if (!identifier.isEmpty())
            entries.push_back(makeAppSettingsEntry(identifier));
    }
    sortAppSettingsEntries(entries);
    return entries;
}

std::vector<FolderIconSettingsEntry> folderIconEntries()
{
    std::vector<FolderIconSettingsEntry> entries;
    QSet<QString> seen;
    for (const TrailingTileItem& item : PalvoPreferences::shared().trailingItems()) {
        if (item.kind != TrailingTileItemKind::folder || !item.folderURL)
            continue;
        const QString path = IconCacheService::fileSystemPath(*item.folderURL);
        // Folder overrides are stored by path, so two tiles for the same folder share one row. The
        // first tile in dock order gives the row its name.
        if (seen.contains(path))
            continue;
        seen.insert(path);
        const QString name = item.folderDisplayName.value_or(QString());
        entries.push_back({ path, name.isEmpty() ? displayNameAtPath(path) : name });
    }
    std::stable_sort(entries.begin(), entries.end(), [](const FolderIconSettingsEntry& a, const FolderIconSettingsEntry& b) {
        const int byName = text::localizedCaseInsensitiveCompare(a.displayName, b.displayName);
        if (byName != 0)
            return byName < 0;
        return text::localizedCaseInsensitiveCompare(a.folderPath, b.folderPath) < 0;
    });
    return entries;
}

QString otherAppsScanKey(const std::vector<AppSettingsEntry>& known)
{
    QStringList identifiers;
    for (const AppSettingsEntry& entry : known)
        identifiers.append(entry.bundleIdentifier);
    // Sorted so that the key depends on which apps are known and not on their order: "b" and "a"
    // give "a,b" either way, and load() does not scan again.
    std::sort(identifiers.begin(), identifiers.end());
    return identifiers.join(QLatin1Char(','));
}

// Runs on the loader's queue, so it works from its arguments alone and reads no preferences.
// Folders are searched in the order given, and the first copy of an identifier wins: a second copy
// in a later folder is skipped.
std::vector<AppSettingsEntry> scanInstalledApps(const ApplicationFolders& folders, const QString& ownBundleIdentifier)
{
    std::vector<AppSettingsEntry> found;
    QSet<QString> seen;
    auto consider = [&](const FoundApplication& app) {
        if (isHiddenName(app.fileName) || app.bundleIdentifier.isEmpty())
            return;
        // The running program is left out of its own list, and so are identifiers already met.
        if (app.bundleIdentifier == ownBundleIdentifier || seen.contains(app.bundleIdentifier))
            return;
        // An entry that hides itself still claims its identity, so later copies stay out.
        seen.insert(app.bundleIdentifier);
        if (app.hidden)
            return;
        // Without a display name the identifier serves as both title and subtitle.
        const QString name = app.displayName.isEmpty() ? app.bundleIdentifier : app.displayName;
        found.push_back({ app.bundleIdentifier, name, app.bundleIdentifier, true });
    };
    for (const QString& root : folders.folderPaths()) {
        const ApplicationFolderListing listing = folders.list(root);
        for (const ApplicationFolderEntry& entry : listing.entries) {
            // A hidden folder is passed over together with the applications listed in it;
            // consider() makes the same test for the applications inside visible folders.
            if (isHiddenName(entry.fileName))
                continue;
            if (entry.kind == ApplicationFolderEntry::Kind::application) {
                consider(entry.application);
                continue;
            }
            for (const FoundApplication& app : entry.applications)
                consider(app);
        }
    }
    return found;
}

OtherAppsLoader::OtherAppsLoader(std::function<void()> changed)
    : changed_(std::move(changed))
{
}

OtherAppsLoader::~OtherAppsLoader() { cancel(); }

void OtherAppsLoader::cancel()
{
    // Raising the generation makes a scan under way stale, and clearing the key lets the next
    // load() scan even for the same key. Entries from the last finished scan stay in place.
    ++guard_->generation;
    key_.reset();
}

QStringList OtherAppsLoader::scannedFolders()
{
    const auto folders = Platform::find<ApplicationFolders>();
    return folders ? folders->folderPaths() : QStringList {};
}

// Only the key decides whether to scan, while the known set filters the result. The key must
// therefore change whenever the set does, or the old entries remain; otherAppsScanKey gives such a
// key.
void OtherAppsLoader::load(const QString& key, const QSet<QString>& known)
{
    // An equal key means that its scan is under way or done. After cancel() the key is unset,
    // which differs even from an empty string.
    if (key_ == key)
        return;
    key_ = key;
    const quint64 generation = ++guard_->generation;
    auto folders = Platform::find<ApplicationFolders>();
    // Read here, before the work is queued, so that the scan itself does not touch the
    // preferences.
    const QString own = PalvoPreferences::ownBundleIdentifier();
    // Static, so all loaders share one queue and their scans run one after another.
    static const SerialQueue queue(QStringLiteral("palvo.settings.otherApps"));
    // The completion tests the guard before it touches this. If a scan starts as generation 3 and
    // another load() makes it 4, the first result is dropped when it arrives; after the loader's
    // end the weak pointer no longer locks.
    queue.async(
        [folders, own] { return folders ? scanInstalledApps(*folders, own) : std::vector<AppSettingsEntry> {}; },
        [this, weak = std::weak_ptr<Guard>(guard_), generation, known](std::vector<AppSettingsEntry> scanned) {
            // A newer scan, a cancel or the loader's end makes this result stale.
            const auto guard = weak.lock();
            if (!guard || guard->generation != generation)
                return;
            std::erase_if(scanned, [&](const AppSettingsEntry& entry) { return known.contains(entry.bundleIdentifier); });
            sortAppSettingsEntries(scanned);
            // The entries and the flag are set before the callback, so the callback can read them.
            // The flag tells a finished scan that found nothing from one that has not finished
            // yet.
            entries_ = std::move(scanned);
            loaded_ = true;
            if (changed_)
                changed_();
        });
}

QString otherAppsEmptyText(const QStringList& folders)
{
    if (folders.isEmpty())
        return localized("No other apps found: this desktop has no application folders.");
    return localized("No other apps found in %1.").arg(folders.join(QStringLiteral(", ")));
}

// ---- Rows ----

namespace {

// Works on its own copy of the row. Whether an override is set is passed apart from the padding,
// because the Launchpad and Start Menu can have a stored padding without an image.
IconOverrideRowState withOverride(IconOverrideRowState row, const QString& iconPath, bool set, std::optional<double> padding)
{
    row.hasOverride = set;
    row.overrideFileName = iconPath.isEmpty() ? QString() : lastPathComponent(iconPath);
    row.paddingFraction = padding;
    return row;
}

} // namespace

IconOverrideRowState appIconOverrideRow(const AppSettingsEntry& entry)
{
    IconOverrideRowState row { .kind = IconOverrideRowKind::app, .key = entry.bundleIdentifier, .title = entry.displayName, .subtitle = entry.subtitle };
    // Filled whether or not an override exists, so the row can show that the theme has an icon for
    // this app; useThemeIcon looks up the same asset.
    if (const auto asset = ThemeManager::shared().namedAssetURL(entry.bundleIdentifier))
        row.themeAssetPath = IconCacheService::fileSystemPath(*asset);
    const auto record = PalvoPreferences::shared().appIconOverride(entry.bundleIdentifier);
    return record ? withOverride(row, record->iconPath, true, record->paddingFraction) : row;
}

IconOverrideRowState trashIconOverrideRow(TrashIconState state)
{
    // The key is the state's raw value, which the functions below turn back into a state with
    // enumFromRawValue.
    IconOverrideRowState row { .kind = IconOverrideRowKind::trash, .key = rawValue(state),
        .title = localized("Trash (%1)").arg(title(state)),
        .subtitle = state == TrashIconState::empty ? localized("Shown when the Trash is empty.") : localized("Shown when the Trash has items.") };
    const auto record = PalvoPreferences::shared().trashIconOverride(state);
    return record ? withOverride(row, record->iconPath, true, record->paddingFraction) : row;
}

IconOverrideRowState folderIconOverrideRow(const FolderIconSettingsEntry& entry)
{
    IconOverrideRowState row { .kind = IconOverrideRowKind::folder, .key = entry.folderPath, .title = entry.displayName, .subtitle = entry.folderPath };
    const auto record = PalvoPreferences::shared().folderIconOverride(entry.folderPath);
    return record ? withOverride(row, record->iconPath, true, record->paddingFraction) : row;
}

IconOverrideRowState launchpadIconOverrideRow()
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    const QString path = prefs.launchpadIconPath().value_or(QString());
    IconOverrideRowState row { .kind = IconOverrideRowKind::launchpad, .title = localized("Launchpad"), .subtitle = localized("Replaces the Launchpad tile's icon.") };
    // Image and padding are two separate preferences here, not one record. The image path alone
    // decides whether the row counts as overridden.
    return withOverride(row, path, !path.isEmpty(), prefs.launchpadIconPaddingFraction());
}

IconOverrideRowState startMenuIconOverrideRow()
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    const QString path = prefs.startMenuIconPath().value_or(QString());
    IconOverrideRowState row { .kind = IconOverrideRowKind::startMenu, .title = localized("Start Menu"), .subtitle = localized("Replaces the Start Menu tile's icon.") };
    return withOverride(row, path, !path.isEmpty(), prefs.startMenuIconPaddingFraction());
}

std::optional<double> clampedPaddingFraction(double value)
{
    // NaN needs its own test: it is not <= 0, and std::min would return it unchanged. No padding
    // is stored as nullopt, so 0 and -0.1 give nullopt, 0.2 stays and 0.7 becomes 0.5.
    if (std::isnan(value) || value <= 0)
        return std::nullopt;
    return std::min(value, 0.5);
}

QString paddingPercentText(std::optional<double> fraction)
{
    // The slider stores multiples of 0.01, and 0.29 × 100 is a hair below 29 in binary:
    // the small allowance keeps such values at their own percentage.
    const double percent = fraction ? *fraction * 100 : 0;
    // Rounds toward zero after the allowance: 0.29 gives 29%, and 0.125 gives 12%. Infinity and
    // NaN show as 0%, because casting them to an integer is undefined.
    const long long whole = std::isfinite(percent) ? static_cast<long long>(std::trunc(percent + (percent >= 0 ? 1e-9 : -1e-9))) : 0;
    return QString::asprintf("%lld%%", whole);
}

void chooseOverrideImage(IconOverrideRowKind kind, const QString& key, const QString& imagePath)
{
    // An empty path changes nothing; removing an override is left to clearOverride.
    if (imagePath.isEmpty())
        return;
    PalvoPreferences& prefs = PalvoPreferences::shared();
    switch (kind) {
    case IconOverrideRowKind::app: prefs.setAppIconOverride(key, imagePath, std::nullopt); break;
    case IconOverrideRowKind::trash:
        // A key that names no Trash state is ignored, here and in the two functions below.
        if (const auto state = enumFromRawValue<TrashIconState>(key))
            prefs.setTrashIconOverride(*state, imagePath, std::nullopt);
        break;
    case IconOverrideRowKind::folder: prefs.setFolderIconOverride(key, imagePath, std::nullopt); break;
    // Only the image is written for the Launchpad and the Start Menu, so a padding stored earlier
    // stays and applies to the new image.
    case IconOverrideRowKind::launchpad: prefs.launchpadIconPath.set(std::optional<QString>(imagePath)); break;
    case IconOverrideRowKind::startMenu: prefs.startMenuIconPath.set(std::optional<QString>(imagePath)); break;
    }
}

void storePaddingFraction(IconOverrideRowKind kind, const QString& key, double value)
{
    // Clamped before any kind is handled, so all of them store the same range. Moving the slider
    // to 0 passes nullopt on, which unsets the two plain preferences.
    const std::optional<double> padding = clampedPaddingFraction(value);
    PalvoPreferences& prefs = PalvoPreferences::shared();
    switch (kind) {
    case IconOverrideRowKind::app: prefs.setAppIconOverridePaddingFraction(key, padding); break;
    case IconOverrideRowKind::trash:
        if (const auto state = enumFromRawValue<TrashIconState>(key))
            prefs.setTrashIconOverridePaddingFraction(*state, padding);
        break;
    case IconOverrideRowKind::folder: prefs.setFolderIconOverridePaddingFraction(key, padding); break;
    case IconOverrideRowKind::launchpad: prefs.launchpadIconPaddingFraction.set(padding); break;
    case IconOverrideRowKind::startMenu: prefs.startMenuIconPaddingFraction.set(padding); break;
    }
}

void clearOverride(IconOverrideRowKind kind, const QString& key)
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    switch (kind) {
    case IconOverrideRowKind::app: prefs.removeAppIconOverride(key); break;
    case IconOverrideRowKind::trash:
        if (const auto state = enumFromRawValue<TrashIconState>(key))
            prefs.removeTrashIconOverride(*state);
        break;
    case IconOverrideRowKind::folder: prefs.removeFolderIconOverride(key); break;
    case IconOverrideRowKind::launchpad:
        // Both preferences must be unset: with the path alone gone, the old padding would come
        // back with the next image chosen.
        prefs.launchpadIconPath.set(std::optional<QString>());
        prefs.launchpadIconPaddingFraction.set(std::optional<double>());
        break;
    case IconOverrideRowKind::startMenu:
        prefs.startMenuIconPath.set(std::optional<QString>());
        prefs.startMenuIconPaddingFraction.set(std::optional<double>());
        break;
    }
}

// Makes the theme's icon an ordinary override. The asset's path is stored as it is now, so a later
// change of theme does not alter the override. False means that the theme has no icon for the app
// and nothing was written.
bool useThemeIcon(const QString& bundleIdentifier)
{
    const auto asset = ThemeManager::shared().namedAssetURL(bundleIdentifier);
    if (!asset)
        return false;
    PalvoPreferences::shared().setAppIconOverride(bundleIdentifier, IconCacheService::fileSystemPath(*asset), std::nullopt);
    return true;
}

// Each kind tries its override first and falls back to a default icon, so an override whose file
// no longer loads still gives a preview.
QImage iconOverridePreview(IconOverrideRowKind kind, const QString& key)
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    switch (kind) {
    case IconOverrideRowKind::app:
        if (const auto image = loadedImage(prefs.appIconURL(key)))
            return *image;
        return settingsAppIcon(key);
    case IconOverrideRowKind::trash: {
        // An unknown key is previewed as the empty Trash, whereas the functions that store ignore
        // it.
        const auto state = enumFromRawValue<TrashIconState>(key).value_or(TrashIconState::empty);
        const auto record = prefs.trashIconOverride(state);
        if (const auto image = loadedImage(record ? record->iconURL() : std::nullopt))
            return *image;
        return TileImageProvider::trashArtwork(state == TrashIconState::full, IconCacheService::largestDrawnPixelSize);
    }
    case IconOverrideRowKind::folder: {
        const auto record = prefs.folderIconOverride(key);
        if (const auto image = loadedImage(record ? record->iconURL() : std::nullopt))
            return *image;
        const QUrl url = QUrl::fromLocalFile(key);
        // The path may itself be an image file, which then shows its own picture; if that fails to
        // load, the file's ordinary icon is used.
        if (IconCacheService::isImageFile(url)) {
            if (const auto image = IconCacheService::shared().imageFromFile(url))
                return *image;
        }
        return IconCacheService::shared().iconForFile(url);
    }
    case IconOverrideRowKind::launchpad:
        if (const auto image = loadedImage(prefs.launchpadIconURL()))
            return *image;
        return settingsAppIcon(kLaunchpadIcon);
    case IconOverrideRowKind::startMenu:
        if (const auto image = loadedImage(prefs.startMenuIconURL()))
            return *image;
        return settingsAppIcon(PalvoPreferences::ownBundleIdentifier());
    }
    // Reached only for a value outside the enumeration; the null image stands for no preview.
    return {};
}

QString iconOverrideRowKindName(IconOverrideRowKind kind)
{
    switch (kind) {
    case IconOverrideRowKind::app: return QStringLiteral("app");
    case IconOverrideRowKind::trash: return QStringLiteral("trash");
    case IconOverrideRowKind::folder: return QStringLiteral("folder");
    case IconOverrideRowKind::launchpad: return QStringLiteral("launchpad");
    case IconOverrideRowKind::startMenu: return QStringLiteral("startMenu");
    }
    return {};
}

// Compares against iconOverrideRowKindName, so the two directions cannot disagree on a name. A new
// kind must also join this list, or its name gives nullopt. Case counts: "startmenu" does not
// match.
std::optional<IconOverrideRowKind> iconOverrideRowKind(const QString& raw)
{
    for (auto kind : { IconOverrideRowKind::app, IconOverrideRowKind::trash, IconOverrideRowKind::folder, IconOverrideRowKind::launchpad, IconOverrideRowKind::startMenu }) {
        if (iconOverrideRowKindName(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

} // namespace palvo
