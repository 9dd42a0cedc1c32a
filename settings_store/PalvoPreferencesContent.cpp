// Operations on the dock's content: icon overrides, tile icons, hidden applications and
// the dock layout that is written back into the active profile.
#include "settings_store/PalvoPreferences.h"

#include "foundation/Text.h"
#include "platform/DuplicateKeys.h"
#include "profiles/ProfileService.h"
#include "themes/ThemeManager.h"

#include <QHash>

namespace palvo {

namespace {

// The list with one entry per key, the first of each key kept (the one look-ups return),
// `entry` put in place of its key's entry, in canonical order. Dropped repeats are
// reported to `reportDuplicates` when given.
template <class Override, class Key, class Less>
std::vector<Override> canonicalOverrides(const std::vector<Override>& current, Override entry, Key key, Less less,
    const std::function<void(const QStringList&)>& reportDuplicates = {})
{
    // `index` maps each key to its position in `result`, so the new entry can be put in place
    // without a second scan. Given a list with keys b, a, b and a new entry for a, the loop keeps
    // the first b and the a and notes one repeat of b; the new entry then replaces position 1, and
    // sorting puts a before b.
    std::vector<Override> result;
    QHash<QString, size_t> index;
    QStringList duplicates;
    for (const Override& existing : current) {
        const QString k = key(existing);
        if (index.contains(k)) {
            duplicates.append(k);
            continue;
        }
        // The size is read before the push, so it is the position the entry is about to take. With
        // the two lines swapped, each index would be one too high.
        index.insert(k, result.size());
        result.push_back(existing);
    }
    // A key that occurs three times is listed twice, once for each dropped entry.
    if (reportDuplicates && !duplicates.isEmpty())
        reportDuplicates(duplicates);
    // Positions in `index` hold only until the sort, so the replacement has to come first. The key
    // is also read before the entry is moved from.
    if (auto it = index.constFind(key(entry)); it != index.constEnd())
        result[*it] = std::move(entry);
    else
        result.push_back(std::move(entry));
    // Keys that differ only in letter case are separate in the hash but can compare as equal in
    // localizedLess. The stable sort keeps such entries in their present order, so repeated edits
    // do not shuffle them.
    std::stable_sort(result.begin(), result.end(), less);
    return result;
}

// The strict `< 0` gives the ordering the sort requires; with `<= 0`, equal keys would each count
// as less than the other.
bool localizedLess(const QString& a, const QString& b) { return text::localizedCaseInsensitiveCompare(a, b) < 0; }

template <class Override, class Key>
std::optional<Override> firstWithKey(const std::vector<Override>& overrides, const Key& key, auto keyOf)
{
    // The first match wins, which is the entry canonicalOverrides keeps, so a list with repeats
    // answers the same before and after it is rewritten.
    for (const Override& entry : overrides)
        if (keyOf(entry) == key)
            return entry;
    return std::nullopt;
}

} // namespace

// ---- Application icons ----

std::optional<AppIconOverride> PalvoPreferences::appIconOverride(const QString& bundleIdentifier) const
{
    return firstWithKey(appIconOverrides(), bundleIdentifier, [](const AppIconOverride& o) { return o.bundleIdentifier; });
}

std::optional<QUrl> PalvoPreferences::appIconURL(const QString& bundleIdentifier) const
{
    // An override whose iconURL() gives nothing does not end the search; the theme is then asked
    // for an asset named after the bundle identifier.
    if (const auto entry = appIconOverride(bundleIdentifier))
        if (auto url = entry->iconURL())
            return url;
    return ThemeManager::shared().namedAssetURL(bundleIdentifier);
}

void PalvoPreferences::setAppIconOverride(const QString& bundleIdentifier, const QString& iconPath, std::optional<double> paddingFraction)
{
    // Empty input is ignored and leaves an existing override in place; taking one away is the job
    // of removeAppIconOverride.
    if (bundleIdentifier.isEmpty() || iconPath.isEmpty())
        return;
    // No reporter is passed, so repeats in the stored application list are dropped without notice.
    appIconOverrides.set(canonicalOverrides(appIconOverrides.peek(), AppIconOverride { bundleIdentifier, iconPath, paddingFraction },
        [](const AppIconOverride& o) { return o.bundleIdentifier; },
        [](const AppIconOverride& a, const AppIconOverride& b) { return localizedLess(a.bundleIdentifier, b.bundleIdentifier); }));
}

void PalvoPreferences::setAppIconOverridePaddingFraction(const QString& bundleIdentifier, std::optional<double> paddingFraction)
{
    // Padding is stored only as part of an override, so without one the call does nothing. Passing
    // nullopt clears the fraction but keeps the icon path.
    if (const auto entry = appIconOverride(bundleIdentifier))
        setAppIconOverride(bundleIdentifier, entry->iconPath, paddingFraction);
}

void PalvoPreferences::removeAppIconOverride(const QString& bundleIdentifier)
{
    appIconOverrides.modify([&](std::vector<AppIconOverride>& list) {
        // All entries with this identifier go, repeats included. Erasing just the first would let
        // the next repeat take effect in its place.
        std::erase_if(list, [&](const AppIconOverride& o) { return o.bundleIdentifier == bundleIdentifier; });
    });
}

// ---- Trash icons ----

std::optional<TrashIconOverride> PalvoPreferences::trashIconOverride(TrashIconState state) const
{
    return firstWithKey(trashIconOverrides(), state, [](const TrashIconOverride& o) { return o.state; });
}

void PalvoPreferences::setTrashIconOverride(TrashIconState state, const QString& iconPath, std::optional<double> paddingFraction)
{
    if (iconPath.isEmpty())
        return;
    // Empty before full; the state's order is the canonical one.
    trashIconOverrides.set(canonicalOverrides(trashIconOverrides.peek(), TrashIconOverride { state, iconPath, paddingFraction },
        [](const TrashIconOverride& o) { return rawValue(o.state); },
        [](const TrashIconOverride& a, const TrashIconOverride& b) { return a.state < b.state; }));
}

void PalvoPreferences::setTrashIconOverridePaddingFraction(TrashIconState state, std::optional<double> paddingFraction)
{
    // Going through the setter keeps the icon path and also brings the stored list into canonical
    // order.
    if (const auto entry = trashIconOverride(state))
        setTrashIconOverride(state, entry->iconPath, paddingFraction);
}

void PalvoPreferences::removeTrashIconOverride(TrashIconState state)
{
    trashIconOverrides.modify([&](std::vector<TrashIconOverride>& list) {
        std::erase_if(list, [&](const TrashIconOverride& o) { return o.state == state; });
    });
}

// ---- Folder icons ----

std::optional<FolderIconOverride> PalvoPreferences::folderIconOverride(const QString& folderPath) const
{
    // Paths are compared as exact text, so a spelling with a trailing slash does not find an
    // override stored without it.
    return firstWithKey(folderIconOverrides(), folderPath, [](const FolderIconOverride& o) { return o.folderPath; });
}

void PalvoPreferences::setFolderIconOverride(const QString& folderPath, const QString& iconPath, std::optional<double> paddingFraction)
{
    if (folderPath.isEmpty() || iconPath.isEmpty())
        return;
    // Folder overrides pass a reporter, so repeated paths in the stored list are reported as well
    // as dropped on the next change.
    folderIconOverrides.set(canonicalOverrides(folderIconOverrides.peek(), FolderIconOverride { folderPath, iconPath, paddingFraction },
        [](const FolderIconOverride& o) { return o.folderPath; },
        [](const FolderIconOverride& a, const FolderIconOverride& b) { return localizedLess(a.folderPath, b.folderPath); },
        [](const QStringList& duplicates) { reportDuplicateKeys(QStringLiteral("PalvoPreferences.folderIconOverrides"), duplicates); }));
}

void PalvoPreferences::setFolderIconOverridePaddingFraction(const QString& folderPath, std::optional<double> paddingFraction)
{
    if (const auto entry = folderIconOverride(folderPath))
        setFolderIconOverride(folderPath, entry->iconPath, paddingFraction);
}

void PalvoPreferences::removeFolderIconOverride(const QString& folderPath)
{
    folderIconOverrides.modify([&](std::vector<FolderIconOverride>& list) {
        std::erase_if(list, [&](const FolderIconOverride& o) { return o.folderPath == folderPath; });
    });
}

// ---- Launchpad and start-menu icons ----

std::optional<QUrl> PalvoPreferences::launchpadIconURL() const { return existingFileURL(launchpadIconPath().value_or(QString())); }

std::optional<QUrl> PalvoPreferences::startMenuIconURL() const { return existingFileURL(startMenuIconPath().value_or(QString())); }

double PalvoPreferences::effectiveStartMenuIconPaddingFraction() const
{
    // The stored fraction counts only while the custom icon's file is found, so padding chosen for
    // that icon is not applied to whatever is shown without it.
    return startMenuIconURL() ? startMenuIconPaddingFraction().value_or(0) : 0;
}

// ---- Hidden applications ----

bool PalvoPreferences::isAppHidden(const QString& bundleIdentifier) const
{
    // The app's own identifier is reported as hidden whatever the list holds, and setAppHidden
    // refuses to change it.
    return bundleIdentifier == ownBundleIdentifier() || hiddenAppBundleIdentifiers().contains(bundleIdentifier);
}

void PalvoPreferences::setAppHidden(const QString& bundleIdentifier, bool hidden)
{
    if (bundleIdentifier.isEmpty() || bundleIdentifier == ownBundleIdentifier())
        return;
    QStringList identifiers = hiddenAppBundleIdentifiers.peek();
    // Removing first means that hiding an app twice leaves one entry, and that showing it again
    // clears any repeats.
    identifiers.removeAll(bundleIdentifier);
    if (hidden)
        identifiers.append(bundleIdentifier);
    hiddenAppBundleIdentifiers.set(normalizedHiddenApps(identifiers));
}

// ---- The dock layout and the active profile ----

void PalvoPreferences::hiddenAppsDidChange()
{
    // While applyProfile assigns its values they already come from a profile, so they are not
    // written back into the active one.
    if (!isApplyingProfile.peek())
        ProfileService::shared().setActiveProfileHiddenAppBundleIdentifiers(hiddenAppBundleIdentifiers.peek());
}

void PalvoPreferences::pinnedItemsDidChange()
{
    if (!isApplyingProfile.peek())
        ProfileService::shared().setActiveProfilePinnedItems(pinnedItems.peek());
    // This part is outside the guard, so the list of identifiers follows the pinned items while a
    // profile is applied too. Items of another kind, and apps without an identifier, are skipped:
    // app A, a folder and app B give A, B in that order.
    QStringList legacy;
    for (const PinnedTileItem& item : pinnedItems.peek())
        if (item.kind == PinnedTileItemKind::app && item.bundleIdentifier)
            legacy.append(*item.bundleIdentifier);
    // Comparing first avoids setting the list again when only items that do not appear in it have
    // changed.
    if (legacy != pinnedAppBundleIdentifiers.peek())
        pinnedAppBundleIdentifiers.set(std::move(legacy));
}

void PalvoPreferences::widgetPlacementsDidChange()
{
    if (!isApplyingProfile.peek())
        ProfileService::shared().setActiveProfileWidgetPlacements(widgetPlacements.peek());
}

void PalvoPreferences::appWidgetDisplaysDidChange()
{
    if (!isApplyingProfile.peek())
        ProfileService::shared().setActiveProfileAppWidgetDisplays(appWidgetDisplays.peek());
}

void PalvoPreferences::trailingItemsDidChange()
{
    if (!isApplyingProfile.peek())
        ProfileService::shared().setActiveProfileTrailingItems(trailingItems.peek());
}

void PalvoPreferences::applyProfile(const DockProfile& profile)
{
    // The flag has to be up before the first assignment and down after the last. Otherwise a
    // change handler that runs during these assignments would write the incoming values into the
    // active profile.
    isApplyingProfile.set(true);
    pinnedItems.set(profile.pinnedItems);
    trailingItems.set(profile.trailingItems);
    widgetPlacements.set(profile.widgetPlacements);
    appWidgetDisplays.set(profile.appWidgetDisplays);
    hiddenAppBundleIdentifiers.set(profile.hiddenAppBundleIdentifiers);
    isApplyingProfile.set(false);
}

} // namespace palvo
