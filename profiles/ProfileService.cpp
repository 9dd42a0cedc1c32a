#include "profiles/ProfileService.h"

#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_store/model/JsonFields.h"

#include <QJsonArray>

namespace palvo {

namespace {
const QString kProfilesKey = QStringLiteral("palvo.profiles");
const QString kActiveProfileIDKey = QStringLiteral("palvo.activeProfileID");

QDateTime now() { return RunLoop::isInstalled() ? RunLoop::main().wallClock() : QDateTime::currentDateTimeUtc(); }
} // namespace

ProfileService::ProfileService() { load(); }

void ProfileService::load()
{
    UserDefaults& defaults = UserDefaults::standard();
    std::vector<DockProfile> loaded;
    if (const auto data = defaults.data(kProfilesKey)) {
        try {
            const QJsonArray elements = json::toArray(json::parse(*data), kProfilesKey);
            // One profile that cannot be read does not cost the others.
            for (const QJsonValue& element : elements) {
                try {
                    loaded.push_back(DockProfile::fromJson(element));
                } catch (const JsonError&) {
                    unreadable_.push_back(element);
                }
            }
        } catch (const JsonError&) {
            // Not a JSON array at all: nothing in it can be kept.
        }
    }
    if (loaded.empty()) {
        createDefaultProfile();
        return;
    }
    const QString storedActive = defaults.string(kActiveProfileIDKey).value_or(QString());
    const bool known = std::any_of(loaded.begin(), loaded.end(), [&](const DockProfile& p) { return p.id == storedActive; });
    activeProfileID.setSilently(known ? storedActive : loaded.front().id);
    profiles.setSilently(std::move(loaded));
}

void ProfileService::createDefaultProfile()
{
    const PalvoPreferences& prefs = PalvoPreferences::shared();
    DockProfile profile;
    profile.id = text::newUuidString();
    profile.name = QStringLiteral("Default");
    profile.symbolName = QStringLiteral("house.fill");
    profile.dateCreated = now();
    profile.pinnedItems = prefs.pinnedItems.peek();
    profile.trailingItems = prefs.trailingItems.peek();
    profile.widgetPlacements = prefs.widgetPlacements.peek();
    profile.appWidgetDisplays = prefs.appWidgetDisplays.peek();
    profile.hiddenAppBundleIdentifiers = prefs.hiddenAppBundleIdentifiers.peek();
    activeProfileID.set(profile.id);
    profiles.set({ std::move(profile) });
    saveProfiles();
}

void ProfileService::saveProfiles()
{
    UserDefaults& defaults = UserDefaults::standard();
    QJsonArray array;
    for (const DockProfile& profile : profiles.peek())
        array.append(profile.toJson());
    for (const QJsonValue& element : unreadable_)
        array.append(element);
    if (const auto data = json::encodeIfEncodable(array))
        defaults.set(kProfilesKey, *data);
    defaults.set(kActiveProfileIDKey, activeProfileID.peek());
}

void ProfileService::activateProfile(const QString& id)
{
    if (id == activeProfileID.peek())
        return;
    const auto& all = profiles.peek();
    const auto it = std::find_if(all.begin(), all.end(), [&](const DockProfile& p) { return p.id == id; });
    if (it == all.end())
        return;
    const DockProfile profile = *it;
    activeProfileID.set(id);
    UserDefaults::standard().set(kActiveProfileIDKey, id);
    PalvoPreferences::shared().applyProfile(profile);
}

template <class Update>
void ProfileService::updateActiveProfile(Update update)
{
    auto all = profiles.peek();
    const auto it = std::find_if(all.begin(), all.end(), [&](const DockProfile& p) { return p.id == activeProfileID.peek(); });
    if (it == all.end())
        return;
    update(*it);
    // A change of the profile list even when the list was already equal.
    profiles.registrar().willSet(profiles.id());
    profiles.setSilently(std::move(all));
    saveProfiles();
}

void ProfileService::setActiveProfilePinnedItems(const std::vector<PinnedTileItem>& items)
{
    updateActiveProfile([&](DockProfile& p) { p.pinnedItems = items; });
}

void ProfileService::setActiveProfileTrailingItems(const std::vector<TrailingTileItem>& items)
{
    updateActiveProfile([&](DockProfile& p) { p.trailingItems = items; });
}

void ProfileService::setActiveProfileWidgetPlacements(const std::vector<WidgetPlacement>& placements)
{
    updateActiveProfile([&](DockProfile& p) { p.widgetPlacements = placements; });
}

void ProfileService::setActiveProfileAppWidgetDisplays(const std::vector<AppWidgetDisplay>& displays)
{
    updateActiveProfile([&](DockProfile& p) { p.appWidgetDisplays = displays; });
}

void ProfileService::setActiveProfileHiddenAppBundleIdentifiers(const QStringList& identifiers)
{
    updateActiveProfile([&](DockProfile& p) { p.hiddenAppBundleIdentifiers = identifiers; });
}

} // namespace palvo
