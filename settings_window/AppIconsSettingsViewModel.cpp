/*
 * Turns the icon override settings into lists of rows for QML and carries the user's edits back to
 * the settings store. A full reload runs at construction, when a tracked setting or the active
 * theme changes, and when the running applications change. It rebuilds the rows from the stores,
 * then hands the known applications to the background loader, whose callback refills only the list
 * of other applications. The edit methods touch no row themselves: they change the store, and the
 * tracked change brings the new state back through a reload.
 */
#include "settings_window/AppIconsSettingsViewModel.h"

#include "foundation/Localization.h"
#include "foundation/QmlBridge.h"
#include "foundation/RunLoop.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/SettingsImageProvider.h"
#include "themes/ThemeManager.h"
#include "workspace/WorkspaceService.h"

#include <QFileDialog>
#include <QSet>

namespace palvo {

namespace {

// One chooser shared by all instances, created at first use. It is returned by reference so that
// setImageChooser can replace it in place.
AppIconsSettingsViewModel::ImageChooser& imageChooser()
{
    static AppIconsSettingsViewModel::ImageChooser chooser = []() -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(nullptr, QString(), QString(),
            localized("Images") + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.svg *.ico *.tif *.tiff *.icns)"));
        // A cancelled dialog returns a null string. It becomes "no value" here, so chooseImage
        // stores nothing instead of an empty path.
        if (path.isEmpty())
            return std::nullopt;
        return path;
    };
    return chooser;
}

} // namespace

// Affects later clicks only: a call already posted by chooseImage keeps the copy of the chooser it
// captured.
void AppIconsSettingsViewModel::setImageChooser(ImageChooser chooser) { imageChooser() = std::move(chooser); }

AppIconsSettingsViewModel::AppIconsSettingsViewModel(QObject* parent)
    : QObject(parent)
    , loader_([this] { rebuildOtherApps(); })
{
    reload();
    // The first function discards what it reads, since the reads only register what to watch. A
    // setting that a row shows but that is not read here would leave the row stale after a change.
    observation_ = bridgeTrackedChanges(
        this,
        [] {
            PalvoPreferences& prefs = PalvoPreferences::shared();
            prefs.trailingItems();
            prefs.pinnedItems();
            prefs.widgetPlacements();
            prefs.appIconOverrides();
            prefs.trashIconOverrides();
            prefs.folderIconOverrides();
            prefs.launchpadIconPath();
            prefs.launchpadIconPaddingFraction();
            prefs.startMenuIconPath();
            prefs.startMenuIconPaddingFraction();
            ThemeManager::shared().activeTheme();
        },
        [this] { reload(); });
    // A direct reload here would still see the previous list of applications. The request puts it
    // off and merges a burst of launches and exits into one reload.
    runningApps_ = WorkspaceService::shared().runningApps().sink([this](const QList<RunningApp>&) { reloadCall_.request(); });
}

// Members are destroyed in reverse order of declaration, so the subscription ends before the
// reloadCall_ it uses, and the loader with its callback goes last.
AppIconsSettingsViewModel::~AppIconsSettingsViewModel() = default;

// The qualifier is needed: the member of the same name hides the free function.
QString AppIconsSettingsViewModel::otherAppsEmptyText() const { return palvo::otherAppsEmptyText(OtherAppsLoader::scannedFolders()); }

// Sections are matched by their exact, untranslated English names; an unknown name gives an empty
// string.
QString AppIconsSettingsViewModel::sectionDescription(const QString& section) const
{
    if (section == QLatin1String("Trash"))
        return localized("Pick custom images for the Trash tile's empty and full states. Both default to the system Trash icons.");
    if (section == QLatin1String("Folders"))
        return localized("Pick custom images for any folder tile currently in the dock. Each folder defaults to its system icon.");
    if (section == QLatin1String("Launchpad"))
        return localized("Pick a custom image for the Launchpad tile. Defaults to the system Launchpad icon.");
    if (section == QLatin1String("Start Menu"))
        return localized("Pick a custom image for the Start Menu tile. Defaults to Palvo's own app icon.");
    if (section == QLatin1String("Overrides"))
        return localized("Choose a custom image for any app Palvo currently knows about. Custom app icons follow Palvo's circle tile clipping when circle tiles are enabled.");
    if (section == QLatin1String("Other Apps"))
        return localized("Apps installed on this computer that aren't currently in your dock. Set their icon ahead of time and it'll be ready when you add them.");
    return {};
}

// Flattens a row into plain values, with absent ones replaced: no padding becomes 0 and "0%",
// while a fraction of 0.256 gives 0.256 and "25%". The revision goes into the preview source so
// that a reloaded row can ask for its picture again although its kind and key are the same.
QVariantMap AppIconsSettingsViewModel::rowMap(const IconOverrideRowState& row) const
{
    const QString kind = iconOverrideRowKindName(row.kind);
    return {
        { QStringLiteral("kind"), kind },
        { QStringLiteral("key"), row.key },
        { QStringLiteral("title"), row.title },
        { QStringLiteral("subtitle"), row.subtitle },
        { QStringLiteral("overrideLine"), row.overrideFileName.isEmpty() ? QString() : localized("Override: ") + row.overrideFileName },
        { QStringLiteral("hasOverride"), row.hasOverride },
        { QStringLiteral("padding"), row.paddingFraction.value_or(0) },
        { QStringLiteral("percentText"), paddingPercentText(row.paddingFraction) },
        { QStringLiteral("themeIconAvailable"), row.themeAssetPath.has_value() },
        { QStringLiteral("previewSource"), SettingsImageProvider::overridePreviewSource(kind, row.key, revision_) },
    };
}

void AppIconsSettingsViewModel::reload()
{
    // Must come before the rows are built, because each rowMap call below reads it.
    ++revision_;
    trashRows_ = { rowMap(trashIconOverrideRow(TrashIconState::empty)), rowMap(trashIconOverrideRow(TrashIconState::full)) };
    folderRows_.clear();
    for (const FolderIconSettingsEntry& entry : folderIconEntries())
        folderRows_.append(rowMap(folderIconOverrideRow(entry)));
    launchpadRows_ = { rowMap(launchpadIconOverrideRow()) };
    startMenuRows_ = { rowMap(startMenuIconOverrideRow()) };
    const std::vector<AppSettingsEntry> known = knownAppEntries();
    knownAppRows_.clear();
    QSet<QString> identifiers;
    for (const AppSettingsEntry& entry : known) {
        knownAppRows_.append(rowMap(appIconOverrideRow(entry)));
        identifiers.insert(entry.bundleIdentifier);
    }
    emit rowsChanged();
    // Needed even when no scan follows: an icon override of a listed application may have changed
    // while the known set, and with it the scan key, stayed the same.
    rebuildOtherApps();
    // The key depends on the identifiers alone, so known applications "b" and "a" give "a,b" in
    // whatever order they are listed, and a mere change of icon or padding starts no new scan.
    loader_.load(otherAppsScanKey(known), identifiers);
}

// Runs from reload and as the loader's callback. It uses the entries last stored and leaves the
// revision alone.
void AppIconsSettingsViewModel::rebuildOtherApps()
{
    otherAppRows_.clear();
    for (const AppSettingsEntry& entry : loader_.entries())
        otherAppRows_.append(rowMap(appIconOverrideRow(entry)));
    // Also announces otherAppsLoaded, which shares this signal, so it is sent even when the list
    // is empty.
    emit otherAppsChanged();
}

void AppIconsSettingsViewModel::chooseImage(const QString& kind, const QString& key)
{
    const auto rowKind = iconOverrideRowKind(kind);
    if (!rowKind)
        return;
    // The open panel runs an event loop of its own: never inside the click that asked for it.
    postToMain([chooser = imageChooser(), kind = *rowKind, key] {
        // The captures are copies and do not include the model, so this call stays valid if the
        // model is destroyed before it runs.
        if (const std::optional<QString> path = chooser())
            chooseOverrideImage(kind, key, *path);
    });
}

void AppIconsSettingsViewModel::setPadding(const QString& kind, const QString& key, double value)
{
    // The kind is the name rowMap put in the row, turned back into the enumeration; an unknown
    // name changes nothing.
    if (const auto rowKind = iconOverrideRowKind(kind))
        storePaddingFraction(*rowKind, key, value);
}

void AppIconsSettingsViewModel::clear(const QString& kind, const QString& key)
{
    if (const auto rowKind = iconOverrideRowKind(kind))
        clearOverride(*rowKind, key);
}

// Without the qualifier this would call itself without end. The result is dropped: a theme with no
// image for the application is not reported.
void AppIconsSettingsViewModel::useThemeIcon(const QString& key) { palvo::useThemeIcon(key); }

} // namespace palvo
