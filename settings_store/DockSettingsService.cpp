/*
 * Fills the dock settings from the system Dock's preferences or from the saved copy, and writes
 * them back. The constructor looks at the import mark: when it is set, the saved values are
 * loaded, otherwise an import is tried and, if it finds something, saved together with the mark.
 * Changes to the stored keys from outside run the same loading path again. Loading and importing
 * both end by raising the magnified size to at least the tile size. User changes of either size
 * also leave an override mark in the preferences, which makes a user's tile size win over the
 * theme's.
 */
#include "settings_store/DockSettingsService.h"

#include "app/services/SystemDockVisibilityService.h"
#include "foundation/UserDefaults.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_store/Setting.h"
#include "themes/ThemeManager.h"

#include <algorithm>

namespace palvo {

namespace {

const QString kImportMarkKey = QStringLiteral("palvo.dockSettings.hasImportedSystemDockSettings");
// Must stay above the Keys constants: namespace variables in one file are initialised from top to
// bottom, and kTileSize copies this string.
const QString kTileSizeKey = QStringLiteral("palvo.dockSettings.tileSize");
const QString kLargeSizeKey = QStringLiteral("palvo.dockSettings.largeSize");

// Pairs the key of the dock's own copy with the system Dock's name for the same setting, so
// importing, loading and saving cannot drift apart.
struct Keys {
    QString own;
    const char* systemDock;
};

const Keys kOrientation { QStringLiteral("palvo.dockSettings.orientation"), "orientation" };
const Keys kTileSize { kTileSizeKey, "tilesize" };
const Keys kLargeSize { kLargeSizeKey, "largesize" };
const Keys kMagnification { QStringLiteral("palvo.dockSettings.magnification"), "magnification" };
const Keys kAutohide { QStringLiteral("palvo.dockSettings.autohide"), "autohide" };
const Keys kAutohideDelay { QStringLiteral("palvo.dockSettings.autohideDelay"), "autohide-delay" };
const Keys kAutohideTimeModifier { QStringLiteral("palvo.dockSettings.autohideTimeModifier"), "autohide-time-modifier" };
const Keys kMinimizeEffect { QStringLiteral("palvo.dockSettings.minimizeEffect"), "mineffect" };
const Keys kMinimizeToApplication { QStringLiteral("palvo.dockSettings.minimizeToApplication"), "minimize-to-application" };
const Keys kShowRecents { QStringLiteral("palvo.dockSettings.showRecents"), "show-recents" };
const Keys kShowProcessIndicators { QStringLiteral("palvo.dockSettings.showProcessIndicators"), "show-process-indicators" };

// The first eleven names match the Keys constants above. The last two are only passed on to
// callers of readSystemDockPreferences; applySystemDockPreferences does not use them.
const char* const kSystemDockKeys[] = { "orientation", "tilesize", "largesize", "magnification", "autohide",
    "autohide-delay", "autohide-time-modifier", "mineffect", "minimize-to-application", "show-recents",
    "show-process-indicators", "persistent-apps", "persistent-others" };

// The system Dock keeps Booleans and numbers alike as numbers.
std::optional<double> number(const PlistValue& value)
{
    if (const auto flag = value.asBool())
        return *flag ? 1.0 : 0.0;
    return value.asReal();
}

} // namespace

DockSettingsService::DockSettingsService()
{
    UserDefaults& defaults = UserDefaults::standard();
    outsideChanges_ = defaults.observeOutsideChanges([this](const QStringList& keys) { takeInOutsideChanges(keys); });
    if (defaults.boolValue(kImportMarkKey).value_or(false)) {
        loadSavedSettings();
        clampLargeSize();
        return;
    }
    if (const auto preferences = readSystemDockPreferences()) {
        applySystemDockPreferences(*preferences);
        // The mark is written along with the values, so the next start takes the branch above and
        // does not import over later changes.
        save(true);
        return;
    }
    // Without system Dock settings nothing is imported or marked, so the next start tries
    // again. Values the user changed meanwhile are kept under the own keys all the same:
    // read them, or every restart would lose them.
    loadSavedSettings();
    clampLargeSize();
}

std::optional<PlistValue::Dictionary> DockSettingsService::readSystemDockPreferences()
{
    UserDefaults& systemDock = UserDefaults::domain(QString::fromLatin1(kSystemDockDomain));
    systemDock.reload();
    PlistValue::Dictionary result;
    for (const char* key : kSystemDockKeys) {
        const QString name = QString::fromLatin1(key);
        // Keys without a value are left out, so an empty result means that the system Dock had
        // nothing to offer.
        if (PlistValue value = systemDock.object(name); value.isValid())
            result[name] = std::move(value);
    }
    // While Palvo hides the system Dock, its domain holds Palvo's hiding values; the
    // user's own values are the ones saved before the hide.
    if (const auto snapshot = SystemDockVisibilityService::shared().storedSnapshot()) {
        for (const char* key : managedDockKeys) {
            const QString name = QString::fromLatin1(key);
            // A managed key outside the list above is passed over, so the snapshot cannot add
            // names the callers did not ask for.
            if (!std::any_of(std::begin(kSystemDockKeys), std::end(kSystemDockKeys), [&](const char* read) { return name == QLatin1StringView(read); }))
                continue;
            const auto saved = snapshot->find(name);
            // No entry, or the null marker, means there is no value of the user's to restore. The
            // key is then removed, since keeping it would import the value that was set for
            // hiding.
            if (saved == snapshot->end() || saved->second.asString() == QLatin1StringView(kSystemDockNullMarker))
                result.erase(name);
            else
                result[name] = saved->second;
        }
    }
    if (result.empty())
        return std::nullopt;
    return result;
}

void DockSettingsService::applySystemDockPreferences(const PlistValue::Dictionary& preferences)
{
    // A missing key gives an empty PlistValue, which converts to neither a number nor text, so the
    // setting keeps its current value.
    const auto value = [&preferences](const Keys& keys) {
        const auto it = preferences.find(QString::fromLatin1(keys.systemDock));
        return it == preferences.end() ? PlistValue() : it->second;
    };
    const auto text = [&](const Keys& keys) { return value(keys).asString().value_or(QString()); };
    if (auto v = enumFromRawValue<Orientation>(text(kOrientation)))
        orientation.set(*v);
    if (auto v = number(value(kTileSize)))
        tileSize.set(*v);
    if (auto v = number(value(kLargeSize)))
        largeSize.set(*v);
    if (auto v = number(value(kMagnification)))
        magnification.set(*v != 0);
    if (auto v = number(value(kAutohide)))
        autohide.set(*v != 0);
    if (auto v = number(value(kAutohideDelay)))
        autohideDelay.set(*v);
    if (auto v = number(value(kAutohideTimeModifier)))
        autohideTimeModifier.set(*v);
    if (auto v = enumFromRawValue<MinimizeEffect>(text(kMinimizeEffect)))
        minimizeEffect.set(*v);
    if (auto v = number(value(kMinimizeToApplication)))
        minimizeToApplication.set(*v != 0);
    if (auto v = number(value(kShowRecents)))
        showRecents.set(*v != 0);
    if (auto v = number(value(kShowProcessIndicators)))
        showProcessIndicators.set(*v != 0);
    // Runs after both sizes are in place, since either may have come from the import: a tile size
    // of 80 with a magnified size of 64 ends as 80 and 80.
    clampLargeSize();
}

namespace {

// Reads one saved key into `setting` with `read`; a stored value it cannot read is
// logged with the value kept in its place.
template <class T, class Read>
void loadKey(const UserDefaults& defaults, const QString& key, Tracked<T>& setting, Read read, PlistValue (*asStored)(const T&))
{
    // An absent key leaves the setting as it is. When another process removes a key, the current
    // value therefore stays and does not fall back to the default.
    const PlistValue found = defaults.object(key);
    if (!found.isValid())
        return;
    // The setting is changed only after a successful conversion; a value of the wrong type costs a
    // log entry, not the current value.
    if (const std::optional<T> value = read(found))
        setting.set(*value);
    else
        setting_detail::logUnusableValue(key, found, asStored(setting.peek()));
}

template <class E>
std::optional<E> readEnum(const PlistValue& value)
{
    return enumFromRawValue<E>(value.asString().value_or(QString()));
}

// These readers expect the types that save() writes, so they do without the step between numbers
// and Booleans that the system Dock's values need.
std::optional<bool> readBool(const PlistValue& value) { return value.asBool(); }
std::optional<double> readReal(const PlistValue& value) { return value.asReal(); }
// loadKey takes a function pointer for turning the kept value back into its stored form for the
// log; these small functions provide it.
PlistValue storedBool(const bool& value) { return value; }
PlistValue storedReal(const double& value) { return value; }
template <class E>
PlistValue storedEnum(const E& value)
{
    return rawValue(value);
}

} // namespace

void DockSettingsService::loadSavedSettings()
{
    const UserDefaults& defaults = UserDefaults::standard();
    loadKey(defaults, kOrientation.own, orientation, readEnum<Orientation>, storedEnum<Orientation>);
    loadKey(defaults, kTileSize.own, tileSize, readReal, storedReal);
    loadKey(defaults, kLargeSize.own, largeSize, readReal, storedReal);
    loadKey(defaults, kMagnification.own, magnification, readBool, storedBool);
    loadKey(defaults, kAutohide.own, autohide, readBool, storedBool);
    loadKey(defaults, kAutohideDelay.own, autohideDelay, readReal, storedReal);
    loadKey(defaults, kAutohideTimeModifier.own, autohideTimeModifier, readReal, storedReal);
    loadKey(defaults, kMinimizeEffect.own, minimizeEffect, readEnum<MinimizeEffect>, storedEnum<MinimizeEffect>);
    loadKey(defaults, kMinimizeToApplication.own, minimizeToApplication, readBool, storedBool);
    loadKey(defaults, kShowRecents.own, showRecents, readBool, storedBool);
    loadKey(defaults, kShowProcessIndicators.own, showProcessIndicators, readBool, storedBool);
}

void DockSettingsService::takeInOutsideChanges(const QStringList& keys)
{
    // The import mark shares the prefix but holds no setting, so a change to it alone needs no
    // reload. One matching key is enough to read all eleven again.
    const bool ours = std::any_of(keys.cbegin(), keys.cend(), [](const QString& key) {
        return key.startsWith(QStringLiteral("palvo.dockSettings.")) && key != kImportMarkKey;
    });
    if (!ours)
        return;
    loadSavedSettings();
    clampLargeSize();
}

void DockSettingsService::clampLargeSize()
{
    // The magnified size is raised and the tile size is never lowered. The new value is only in
    // memory until the next save().
    if (largeSize.peek() < tileSize.peek())
        largeSize.set(tileSize.peek());
}

void DockSettingsService::save(std::optional<bool> importMark)
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.set(kOrientation.own, rawValue(orientation.peek()));
    defaults.set(kTileSize.own, tileSize.peek());
    defaults.set(kLargeSize.own, largeSize.peek());
    defaults.set(kMagnification.own, magnification.peek());
    defaults.set(kAutohide.own, autohide.peek());
    defaults.set(kAutohideDelay.own, autohideDelay.peek());
    defaults.set(kAutohideTimeModifier.own, autohideTimeModifier.peek());
    defaults.set(kMinimizeEffect.own, rawValue(minimizeEffect.peek()));
    defaults.set(kMinimizeToApplication.own, minimizeToApplication.peek());
    defaults.set(kShowRecents.own, showRecents.peek());
    defaults.set(kShowProcessIndicators.own, showProcessIndicators.peek());
    // Without an argument the stored mark stays as it was, so an ordinary save neither claims an
    // import nor revokes one.
    if (importMark)
        defaults.set(kImportMarkKey, *importMark);
}

bool DockSettingsService::syncWithSystemDock()
{
    // When nothing is found, this leaves before any setting or stored key is touched. Otherwise
    // the imported values replace the user's saved ones.
    const auto preferences = readSystemDockPreferences();
    if (!preferences)
        return false;
    applySystemDockPreferences(*preferences);
    save(true);
    return true;
}

double DockSettingsService::effectiveTileSize() const
{
    // With 48 stored and a theme size of 56, the result is 56 until the user's key is marked.
    // After applyUserTileSize(50) the mark makes this test fail and 50 is returned.
    if (!PalvoPreferences::shared().isAppearanceKeyOverridden(kTileSizeKey))
        if (const auto theme = ThemeManager::shared().activeTheme())
            if (theme->behavior && theme->behavior->tileSize && *theme->behavior->tileSize > 0)
                return *theme->behavior->tileSize;
    return tileSize.get();
}

void DockSettingsService::applyUserTileSize(double size)
{
    // From 48 and 64, applying 80 gives 80 for both, while applying 40 leaves the magnified size
    // at 64.
    tileSize.set(size);
    if (largeSize.peek() < tileSize.peek())
        largeSize.set(tileSize.peek());
    save();
    // Marked last, so readers that switch from the theme's size to the stored one already find the
    // new value there.
    PalvoPreferences::shared().markAppearanceKeyOverridden(kTileSizeKey);
}

void DockSettingsService::applyUserLargeSize(double size)
{
    // With a tile size of 48, a request for 30 is stored as 48.
    largeSize.set(std::max(size, tileSize.peek()));
    save();
    PalvoPreferences::shared().markAppearanceKeyOverridden(kLargeSizeKey);
}

ResolvedDockWindowPosition resolvedDockWindowPosition()
{
    return resolveDockWindowPosition(PalvoPreferences::shared().windowPosition(), DockSettingsService::shared().orientation.get());
}

} // namespace palvo
