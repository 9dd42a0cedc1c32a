/*
 * Holds the dock profiles in memory and in the user defaults, and carries layouts between the
 * active profile and the preferences. Loading restores the stored list and active id, or builds a
 * first profile from the current preferences. An edit changes a copy of the list, puts it back and
 * saves; activation stores just the id and then pushes the layout into the preferences. Stored
 * entries that could not be parsed travel in a list of their own and rejoin the array on each
 * save.
 */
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
// Where a stored profile list that is not a list at all is moved before the default
// profile takes its key, so that nothing a user had is destroyed.
const QString kUnreadableProfilesKey = QStringLiteral("palvo.profiles.unreadable");

// Takes the run loop's clock when one is installed, so creation dates follow it, and the system
// time in UTC otherwise.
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
                // The inner try limits a failure to one element: of three entries with a bad
                // second one, two are loaded and the second is kept raw.
                try {
                    loaded.push_back(DockProfile::fromJson(element));
                } catch (const JsonError&) {
                    unreadable_.push_back(element);
                }
            }
        } catch (const JsonError&) {
            // Not a JSON array at all: set aside as it was.
            defaults.set(kUnreadableProfilesKey, *data);
        }
    } else if (const PlistValue stored = defaults.object(kProfilesKey); stored.isValid()) {
        // Not data either: set aside as it was.
        defaults.set(kUnreadableProfilesKey, stored);
    }
    // Also reached with an empty array or one without a readable entry. unreadable_ is already
    // filled by then, so the save in createDefaultProfile() writes those entries back beside the
    // new profile.
    if (loaded.empty()) {
        createDefaultProfile();
        return;
    }
    const QString storedActive = defaults.string(kActiveProfileIDKey).value_or(QString());
    const bool known = std::any_of(loaded.begin(), loaded.end(), [&](const DockProfile& p) { return p.id == storedActive; });
    // The list has to be in place before activateProfile() is called below, which looks the id up
    // in it.
    profiles.setSilently(std::move(loaded));
    if (known) {
        activeProfileID.setSilently(storedActive);
        return;
    }
    // The dock shows some other layout (the stored active one is gone): apply the first
    // profile, so that the next edit of the dock does not write that layout into it.
    activateProfile(profiles.peek().front().id);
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
    // The id is taken before the next line moves the profile away, and set before the save, which
    // writes whatever id is active at that moment.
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
    // Unreadable entries go after the readable ones, so a stored order of A, X, B with X
    // unreadable becomes A, B, X.
    for (const QJsonValue& element : unreadable_)
        array.append(element);
    // The two keys are written together or not at all, so they never disagree.
    const auto data = json::encodeIfEncodable(array);
    // When encoding fails the stored values stay as they were, while the change remains in memory.
    if (!data)
        return;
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
    // A copy, not a reference into the list: applying the layout can lead back to the setters
    // here, which replace the list.
    const DockProfile profile = *it;
    activeProfileID.set(id);
    UserDefaults::standard().set(kActiveProfileIDKey, id);
    // The id is switched before this call, so a layout change handed back during it lands in the
    // new profile. In the other order the new layout would overwrite the old profile's.
    PalvoPreferences::shared().applyProfile(profile);
}

// The pointer leads into the current list and must not be kept across an edit, which replaces that
// list. It is null when no profile has the id.
const DockProfile* ProfileService::profile(const QString& id) const
{
    const auto& all = profiles.peek();
    const auto it = std::find_if(all.begin(), all.end(), [&](const DockProfile& p) { return p.id == id; });
    return it == all.end() ? nullptr : &*it;
}

template <class Update>
bool ProfileService::updateProfile(const QString& id, Update update)
{
    // Works on a copy, so when `update` returns false the copy is dropped and the list is neither
    // replaced nor saved.
    auto all = profiles.peek();
    const auto it = std::find_if(all.begin(), all.end(), [&](const DockProfile& p) { return p.id == id; });
    if (it == all.end() || !update(*it))
        return false;
    profiles.set(std::move(all));
    saveProfiles();
    return true;
}

DockProfile ProfileService::createProfile(const QString& name, const QString& symbolName, const DockProfile* templateProfile)
{
    DockProfile profile;
    if (templateProfile) {
        profile = *templateProfile;
        profile.triggers.clear();
    }
    // Set after the template was copied, since the copy brings the template's id, name, symbol and
    // date along.
    profile.id = text::newUuidString();
    profile.name = name;
    profile.symbolName = symbolName;
    profile.dateCreated = now();
    auto all = profiles.peek();
    all.push_back(profile);
    profiles.set(std::move(all));
    saveProfiles();
    return profile;
}

void ProfileService::renameProfile(const QString& id, const QString& name)
{
    updateProfile(id, [&](DockProfile& p) { p.name = name; return true; });
}

void ProfileService::setProfileSymbol(const QString& id, const QString& symbolName)
{
    updateProfile(id, [&](DockProfile& p) { p.symbolName = symbolName; return true; });
}

void ProfileService::deleteProfile(const QString& id)
{
    auto all = profiles.peek();
    if (all.size() < 2)
        return;
    const bool wasActive = id == activeProfileID.peek();
    std::erase_if(all, [&](const DockProfile& p) { return p.id == id; });
    // Every profile with the id is erased, so a list whose entries all share it would end up empty
    // despite the size check. Nothing has been stored yet, and the list stays as it was.
    if (all.empty())
        return;
    profiles.set(std::move(all));
    // This still writes the removed profile's id as the active one; activateProfile() below
    // replaces it. If only this save took place, load() would find the id unknown and activate the
    // first profile.
    saveProfiles();
    if (wasActive) {
        // Clearing first makes the first remaining profile new to activateProfile.
        activeProfileID.setSilently(QString());
        activateProfile(profiles.peek().front().id);
    }
}

void ProfileService::addTrigger(const ProfileTrigger& trigger, const QString& profileID)
{
    updateProfile(profileID, [&](DockProfile& p) { p.triggers.push_back(trigger); return true; });
}

void ProfileService::updateTrigger(const ProfileTrigger& trigger, const QString& profileID)
{
    updateProfile(profileID, [&](DockProfile& p) {
        const auto it = std::find_if(p.triggers.begin(), p.triggers.end(), [&](const ProfileTrigger& t) { return t.id() == trigger.id(); });
        // Returning false makes updateProfile() skip the save when the profile has no such
        // trigger.
        if (it == p.triggers.end())
            return false;
        *it = trigger;
        return true;
    });
}

void ProfileService::removeTrigger(const QString& triggerID, const QString& profileID)
{
    updateProfile(profileID, [&](DockProfile& p) {
        std::erase_if(p.triggers, [&](const ProfileTrigger& t) { return t.id() == triggerID; });
        return true;
    });
}

// Changes the stored profile without calling the preferences, so a layout change they hand over is
// not sent back to them from here. It has no effect when the active id matches no profile.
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
    // Stored silently because the line above has already announced the change, which must happen
    // before the value is replaced.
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

// As in the four setters above, the given list replaces the stored one as a whole, so an empty
// list clears it.
void ProfileService::setActiveProfileHiddenAppBundleIdentifiers(const QStringList& identifiers)
{
    updateActiveProfile([&](DockProfile& p) { p.hiddenAppBundleIdentifiers = identifiers; });
}

} // namespace palvo
