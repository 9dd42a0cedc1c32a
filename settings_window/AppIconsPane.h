#pragma once

#include "settings_store/model/StoredEnumerations.h"
#include "settings_window/AppSettingsEntries.h"

#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace palvo {

class ApplicationFolders;

// One folder tile of the dock as the app icons pane lists it.
struct FolderIconSettingsEntry {
    QString folderPath;
    QString displayName;

    bool operator==(const FolderIconSettingsEntry&) const = default;
};

// Every application the dock knows about (the file manager, running applications,
// applications with an icon override, widget owners, pinned applications and the
// members of application folders), each once, sorted by name.
std::vector<AppSettingsEntry> knownAppEntries();
// The folder tiles of the trailing section: the first item of each path wins; named by
// the item's stored name, else the file manager's name of the path; sorted by name.
std::vector<FolderIconSettingsEntry> folderIconEntries();
// The identity of a scan: the known identifiers in plain order, joined with ",".
QString otherAppsScanKey(const std::vector<AppSettingsEntry>& known);

// The applications installed in the application folders, in no particular order:
// hidden entries and those whose name starts with "." are skipped, the first copy of an
// identifier wins, and `ownBundleIdentifier` is never listed. Safe off the main thread:
// it reads only the folders it is given.
std::vector<AppSettingsEntry> scanInstalledApps(const ApplicationFolders& folders, const QString& ownBundleIdentifier);

// The "Other Apps" list: a scan runs on a background queue, and only the newest scan
// may store its result; a scan started earlier, or one that finishes after the loader
// went away or was cancelled, changes nothing.
class OtherAppsLoader {
public:
    // Called on the main thread with the stored list.
    explicit OtherAppsLoader(std::function<void()> changed);
    ~OtherAppsLoader();

    // Starts a scan for `key` unless the last one was for the same key.
    void load(const QString& key, const QSet<QString>& known);
    void cancel();

    bool isLoaded() const { return loaded_; }
    const std::vector<AppSettingsEntry>& entries() const { return entries_; }
    // Where the scans look: the platform's application folders.
    static QStringList scannedFolders();

private:
    struct Guard {
        quint64 generation = 0;
    };
    std::shared_ptr<Guard> guard_ = std::make_shared<Guard>();
    std::function<void()> changed_;
    std::optional<QString> key_;
    std::vector<AppSettingsEntry> entries_;
    bool loaded_ = false;
};

// The text "Other Apps" shows when a scan found nothing new: the folders it looked in.
QString otherAppsEmptyText(const QStringList& folders);

// ---- Icon override rows ----

enum class IconOverrideRowKind { app, trash, folder, launchpad, startMenu };

struct IconOverrideRowState {
    IconOverrideRowKind kind = IconOverrideRowKind::app;
    // The bundle identifier, the Trash state's raw value or the folder path.
    QString key = {};
    QString title = {};
    QString subtitle = {};
    // The last path component of the stored image path; empty without one.
    QString overrideFileName = {};
    bool hasOverride = false;
    std::optional<double> paddingFraction = {};
    // The active theme's image for the application, when it has one.
    std::optional<QString> themeAssetPath = {};

    bool operator==(const IconOverrideRowState&) const = default;
};

IconOverrideRowState appIconOverrideRow(const AppSettingsEntry& entry);
IconOverrideRowState trashIconOverrideRow(TrashIconState state);
IconOverrideRowState folderIconOverrideRow(const FolderIconSettingsEntry& entry);
IconOverrideRowState launchpadIconOverrideRow();
IconOverrideRowState startMenuIconOverrideRow();

// The slider's value as stored: none at or below 0 (and for a value that is not a
// number), at most 0.5.
std::optional<double> clampedPaddingFraction(double value);
// The padding as a whole percentage, the fraction dropped ("0%" when none).
QString paddingPercentText(std::optional<double> fraction);

// What the row's buttons do, through the settings store's operations.
void chooseOverrideImage(IconOverrideRowKind kind, const QString& key, const QString& imagePath);
void storePaddingFraction(IconOverrideRowKind kind, const QString& key, double value);
void clearOverride(IconOverrideRowKind kind, const QString& key);
// Pins the active theme's image of the application; false when the theme has none.
bool useThemeIcon(const QString& bundleIdentifier);

// The row's preview: its override image when the file exists and loads, else its
// default (for an application the theme's image first, then its own icon).
QImage iconOverridePreview(IconOverrideRowKind kind, const QString& key);

QString iconOverrideRowKindName(IconOverrideRowKind kind);
std::optional<IconOverrideRowKind> iconOverrideRowKind(const QString& raw);

} // namespace palvo
