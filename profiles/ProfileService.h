#pragma once

#include "dock_model/model/DockProfile.h"
#include "foundation/Observation.h"
#include "foundation/Shared.h"

#include <QJsonValue>
#include <QString>

#include <vector>

namespace palvo {

// The store of dock profiles: the ordered profiles and the active one, persisted as one
// JSON array under "palvo.profiles" and the active id under "palvo.activeProfileID".
// The settings store hands every change of the dock layout to the active profile here;
// activating a profile copies its layout into the settings store. Main thread only.
class ProfileService {
    PALVO_SHARED_INSTANCE(ProfileService)

    ObservationRegistrar registrar_;

public:
    // Loads the stored profiles, or makes the first one from the current dock.
    ProfileService();

    Tracked<std::vector<DockProfile>> profiles { registrar_ };
    Tracked<QString> activeProfileID { registrar_ };

    // Write-back: replaces the active profile's list and saves; nothing without an
    // active profile.
    void setActiveProfilePinnedItems(const std::vector<PinnedTileItem>& items);
    void setActiveProfileTrailingItems(const std::vector<TrailingTileItem>& items);
    void setActiveProfileWidgetPlacements(const std::vector<WidgetPlacement>& placements);
    void setActiveProfileAppWidgetDisplays(const std::vector<AppWidgetDisplay>& displays);
    void setActiveProfileHiddenAppBundleIdentifiers(const QStringList& identifiers);

    // Writes every profile (and, unchanged, every stored one that could not be read) as
    // one JSON array, then the active id.
    void saveProfiles();
    // Makes the profile active and applies its layout to the settings store; nothing when
    // it is already active or no profile has the id.
    void activateProfile(const QString& id);

    // A new profile at the end of the list, with the template's five lists (empty without
    // one) and no triggers; it is not activated.
    DockProfile createProfile(const QString& name, const QString& symbolName, const DockProfile* templateProfile = nullptr);
    // The first profile with the id; nothing (and no save) without one. Names are stored as
    // given, empty too.
    void renameProfile(const QString& id, const QString& name);
    void setProfileSymbol(const QString& id, const QString& symbolName);
    // Never removes the last profile. Removing the active one activates the first remaining.
    void deleteProfile(const QString& id);

    // Trigger edits of one profile; nothing (and no save) when the profile is missing.
    void addTrigger(const ProfileTrigger& trigger, const QString& profileID);
    // Replaces the first trigger with the same id (its case may change); nothing without one.
    void updateTrigger(const ProfileTrigger& trigger, const QString& profileID);
    // Removes every trigger with the id; saves even when none matched.
    void removeTrigger(const QString& triggerID, const QString& profileID);

    const DockProfile* profile(const QString& id) const;

    // Stored profiles that could not be read (written by a newer version, say): kept as
    // they were and written back with every save, so they are never lost.
    const std::vector<QJsonValue>& unreadableProfiles() const { return unreadable_; }

private:
    void load();
    void createDefaultProfile();
    template <class Update>
    void updateActiveProfile(Update update);
    // Applies `update` to the first profile with the id and saves; false without one.
    template <class Update>
    bool updateProfile(const QString& id, Update update);

    std::vector<QJsonValue> unreadable_;
};

} // namespace palvo
