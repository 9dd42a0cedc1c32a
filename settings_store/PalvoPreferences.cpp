/*
 * Loads the stored preferences and keeps the set of appearance keys that the user has overridden.
 * The constructor loads every registered setting and the marks, then listens for changes made
 * outside. Marking, unmarking and clearing go through one tracked set, which is written back as a
 * whole after each real change. Marks read from storage pass through a fixed set of permitted
 * keys, both at start and on outside changes. The remaining functions supply derived values and
 * defaults.
 */
#include "settings_store/PalvoPreferences.h"

#include "app/services/LaunchAtLoginService.h"
#include "foundation/Text.h"
#include "platform/LoginItem.h"
#include "platform/OperatingSystem.h"
#include "platform/Platform.h"

namespace palvo {

namespace {

const QString kOverriddenKeysKey = QStringLiteral("palvo.userOverriddenAppearanceKeys");
const QString kMigrationVersionKey = QStringLiteral("palvo.appearanceOverrideMigrationVersion");

} // namespace

// ---- Override marks ----

const std::vector<QString>& PalvoPreferences::appearanceKeys()
{
    // Built once, on the first call. A name listed here can keep its mark across restarts and
    // takes part in the one-time migration in load().
    static const std::vector<QString> keys = [] {
        const char* names[] = { "disablesGlassLook", "tileVerticalPadding", "tileSpacing", "tileClipShape",
            "tileIconPadding", "tileHoverOpacity", "tileHoverScale", "tileHoverBackgroundColor",
            "tileHoverBackgroundImagePath", "tileHoverBackgroundOpacity", "tileHoverBackgroundCornerRadius",
            "tileActiveBackgroundColor", "tileActiveBackgroundImagePath", "tileActiveBackgroundOpacity",
            "tileActiveBackgroundCornerRadius", "widget1xContentPadding", "widget1xCornerRadius", "widget2xContentPadding",
            "widget2xCornerRadius", "widget3xContentPadding", "widget3xCornerRadius", "widget4xContentPadding",
            "widget4xCornerRadius", "windowCornerRadius", "windowCornerRadiusTopLeading", "windowCornerRadiusTopTrailing",
            "windowCornerRadiusBottomLeading", "windowCornerRadiusBottomTrailing", "windowContentInsetTop",
            "windowContentInsetLeading", "windowContentInsetBottom", "windowContentInsetTrailing", "windowClipShape",
            "windowTintColor", "windowTintOpacity", "windowBackgroundImagePath", "windowBackgroundImageMode",
            "activeIndicatorShape", "activeIndicatorImagePath", "activeIndicatorColor", "activeIndicatorOffset",
            "activeIndicatorScale", "dividerImagePath", "leftDividerImagePath", "rightDividerImagePath",
            "mirrorsLeftDividerOnRight", "dividerPaddingFraction", "dividerImageScale", "dividerOffset", "dividerOpacity",
            "dividerColor", "windowBorderColor", "windowBorderWidth", "iconShadowColor", "iconShadowRadius",
            "iconShadowOpacity", "showsActivePinnedSeparator" };
        std::vector<QString> result;
        for (const char* name : names)
            result.push_back(QStringLiteral("palvo.") + QLatin1StringView(name));
        return result;
    }();
    return keys;
}

const std::set<QString>& PalvoPreferences::persistentOverrideKeys()
{
    // The four keys other code marks would otherwise lose their marks at every start: a
    // user's tile size, for one, would give way to the active theme's after a restart.
    static const std::set<QString> keys = [] {
        // Both calls return the same static vector, so the two iterators belong to one range.
        std::set<QString> result(appearanceKeys().begin(), appearanceKeys().end());
        // These texts must equal the keys the marking code uses, such as kTileSizeKey in
        // DockSettingsService.cpp. They are not in appearanceKeys(), so the migration does not
        // mark them.
        result.insert(QStringLiteral("palvo.dockSettings.tileSize"));
        result.insert(QStringLiteral("palvo.dockSettings.largeSize"));
        result.insert(QStringLiteral("palvo.dockSettings.magnification"));
        result.insert(QStringLiteral("palvo.windowAxisSizing"));
        return result;
    }();
    return keys;
}

void PalvoPreferences::markAppearanceKeyOverridden(const QString& key)
{
    // A repeated mark ends here without notifying readers or writing to storage. The key is not
    // checked against persistentOverrideKeys(): one outside that set is marked for this run but
    // dropped at the next load.
    if (userOverriddenAppearanceKeys.peek().contains(key))
        return;
    auto keys = userOverriddenAppearanceKeys.peek();
    keys.insert(key);
    userOverriddenAppearanceKeys.set(std::move(keys));
    saveUserOverriddenAppearanceKeys();
}

void PalvoPreferences::unmarkAppearanceKeyOverridden(const QString& key)
{
    if (!userOverriddenAppearanceKeys.peek().contains(key))
        return;
    // The set is copied, changed and set as a whole, because readers learn of the change through
    // set().
    auto keys = userOverriddenAppearanceKeys.peek();
    keys.erase(key);
    userOverriddenAppearanceKeys.set(std::move(keys));
    saveUserOverriddenAppearanceKeys();
}

void PalvoPreferences::clearAppearanceOverrides()
{
    if (userOverriddenAppearanceKeys.peek().empty())
        return;
    // Only the marks go; the stored values of the settings themselves stay where they are.
    userOverriddenAppearanceKeys.set({});
    saveUserOverriddenAppearanceKeys();
}

void PalvoPreferences::saveUserOverriddenAppearanceKeys()
{
    const auto& keys = userOverriddenAppearanceKeys.peek();
    // The std::set yields its keys sorted and without duplicates, so the same marks are always
    // written as the same list.
    defaults_.set(kOverriddenKeysKey, PlistValue(QStringList(keys.begin(), keys.end())));
}

// ---- Load ----

PalvoPreferences::PalvoPreferences()
    : defaults_(UserDefaults::standard())
{
    load();
    // Listening begins only after load(), so an outside change is applied on top of complete
    // initial values.
    outsideChanges_ = defaults_.observeOutsideChanges([this](const QStringList& keys) { takeInOutsideChanges(keys); });
}

void PalvoPreferences::takeInOutsideChanges(const QStringList& keys)
{
    const QSet<QString> changed(keys.cbegin(), keys.cend());
    for (SettingBase* setting : settings_)
        if (changed.contains(setting->key()))
            setting->takeInStoredValue();
    // The stored list replaces the marks in memory instead of being merged with them, so marks
    // removed by another process disappear here too. Nothing is written back.
    if (changed.contains(kOverriddenKeysKey)) {
        std::set<QString> marks;
        for (const QString& key : defaults_.stringList(kOverriddenKeysKey).value_or(QStringList()))
            if (persistentOverrideKeys().contains(key))
                marks.insert(key);
        userOverriddenAppearanceKeys.set(std::move(marks));
    }
}

PalvoPreferences::~PalvoPreferences() = default;

void PalvoPreferences::load()
{
    // Every setting in declaration order (the legacy pinned list before the pinned items,
    // which fall back to it); nothing is written and nobody is told.
    for (SettingBase* setting : settings_)
        setting->load();

    // The override marks: only keys that can carry a mark are kept; a stored value that
    // is not a list of text counts as no marks.
    std::set<QString> marks;
    for (const QString& key : defaults_.stringList(kOverriddenKeysKey).value_or(QStringList()))
        if (persistentOverrideKeys().contains(key))
            marks.insert(key);
    userOverriddenAppearanceKeys.set(std::move(marks));

    // Once: every appearance setting the user had stored before marks existed is the
    // user's own choice.
    if (defaults_.integer(kMigrationVersionKey).value_or(0) < 1) {
        // Starts from the marks just loaded, so the migration only adds to them. A missing version
        // counts as 0 and leads here; a stored 1 skips the block.
        auto migrated = userOverriddenAppearanceKeys.peek();
        for (const QString& key : appearanceKeys())
            if (defaults_.objectExists(key))
                migrated.insert(key);
        userOverriddenAppearanceKeys.set(std::move(migrated));
        saveUserOverriddenAppearanceKeys();
        // Written after the marks. If the program stops in between, the next start runs the
        // migration again, and adding the same keys to a set changes nothing.
        defaults_.set(kMigrationVersionKey, 1);
    }
}

std::vector<PinnedTileItem> PalvoPreferences::pinnedItemsFromLegacyList() const
{
    std::vector<PinnedTileItem> items;
    // Keeps the order of the legacy list, and its duplicates if it has some.
    for (const QString& bundleIdentifier : pinnedAppBundleIdentifiers.peek())
        items.push_back(PinnedTileItem::makeApp(bundleIdentifier));
    return items;
}

QStringList PalvoPreferences::normalizedHiddenApps(const QStringList& identifiers)
{
    QStringList result;
    // Empty and repeated entries are dropped before sorting: "b", "", "a", "b" becomes "b", "a"
    // and then "a", "b". Repeats are found by exact comparison, so identifiers that differ only in
    // case both stay.
    for (const QString& identifier : identifiers)
        if (!identifier.isEmpty() && !result.contains(identifier))
            result.append(identifier);
    text::stableSortLocalized(result);
    return result;
}

// The platform check comes first, and when it fails the launch service is not even asked for.
bool PalvoPreferences::loginItemIsEnabled()
{
    // Without a login-item facility (a test world that does not need one) the item is off.
    return Platform::find<LoginItem>() && LaunchAtLoginService::shared().isEnabled();
}

LaunchpadLayoutAxis PalvoPreferences::defaultLaunchpadLayoutAxis()
{
    // The default depends on the running system: vertical from major version 26 on, horizontal
    // before that.
    return currentOperatingSystemVersion().isAtLeast(26) ? LaunchpadLayoutAxis::vertical : LaunchpadLayoutAxis::horizontal;
}

QString PalvoPreferences::ownBundleIdentifier() { return QString::fromLatin1(kApplicationDomain); }

} // namespace palvo
