/*
 * Mirrors the profile service's list into the rows QML shows and passes edits on to the service.
 * Edits do not touch the rows: the service changes, the observation set up in the constructor
 * calls reload(), and reload() tells the view what differs. The rows are thus a snapshot that can
 * lag behind the service until that callback runs. The strip switch makes the same round trip
 * through the preferences, with an observation of its own.
 */
#include "settings_window/ProfilesSettingsViewModel.h"

#include "foundation/Localization.h"
#include "foundation/QmlBridge.h"
#include "profiles/ProfileService.h"
#include "settings_store/PalvoPreferences.h"

namespace palvo {

namespace {
std::set<QString> takenNames()
{
    std::set<QString> names;
    for (const DockProfile& profile : ProfileService::shared().profiles.peek())
        names.insert(profile.name);
    return names;
}
} // namespace

// Tries the bare name first and then counts up from 2, so gaps are filled: with "Profile" and
// "Profile 3" taken it returns "Profile 2". The set is finite, so the loop ends.
QString nextNewProfileName(const std::set<QString>& taken)
{
    QString candidate = QStringLiteral("Profile");
    for (int counter = 2; taken.contains(candidate); ++counter)
        candidate = QStringLiteral("Profile %1").arg(counter);
    return candidate;
}

QString nextDuplicateProfileName(const QString& name, const std::set<QString>& taken)
{
    QString candidate = name + QStringLiteral(" Copy");
    // arg() applies to the literal before the concatenation, so a "%1" inside the profile's own
    // name stays as it is. Copying a copy stacks the suffix: "Work Copy" becomes "Work Copy Copy".
    for (int counter = 2; taken.contains(candidate); ++counter)
        candidate = name + QStringLiteral(" Copy %1").arg(counter);
    return candidate;
}

ProfilesSettingsViewModel::ProfilesSettingsViewModel(QObject* parent)
    : QAbstractListModel(parent)
    , rows_(currentRows())
{
    // The first function names what is watched by reading it; the second runs on a change. The
    // active ID is read too because the active mark is part of a row.
    observation_ = bridgeTrackedChanges(
        this,
        [] {
            ProfileService::shared().profiles();
            ProfileService::shared().activeProfileID();
        },
        [this] { reload(); });
    stripObservation_ = bridgeTrackedChanges(
        this, [] { PalvoPreferences::shared().hidesProfileStrip(); }, [this] { emit hidesProfileStripChanged(); });
}

ProfilesSettingsViewModel::~ProfilesSettingsViewModel() = default;

QString ProfilesSettingsViewModel::introduction() const
{
    return localized("Dock profiles each keep their own pinned apps, trailing items, widgets, and hidden-app list. Switch between them from the hover strip beside the dock.");
}
QString ProfilesSettingsViewModel::hideSwitcherLabel() const { return localized("Hide profile switcher"); }
QString ProfilesSettingsViewModel::hideSwitcherHelp() const
{
    return localized("Suppress the hover strip entirely. With multiple profiles you can still switch from Settings or via triggers. With only one profile the strip is always hidden.");
}

bool ProfilesSettingsViewModel::hidesProfileStrip() const { return PalvoPreferences::shared().hidesProfileStrip.peek(); }
// Emits nothing itself: hidesProfileStripChanged comes from the observation of the preference, so
// a change made elsewhere reaches the view the same way.
void ProfilesSettingsViewModel::setHidesProfileStrip(bool hides) { PalvoPreferences::shared().hidesProfileStrip.set(hides); }

QStringList ProfilesSettingsViewModel::symbolChoices()
{
    return { QStringLiteral("house.fill"), QStringLiteral("briefcase.fill"), QStringLiteral("person.fill"), QStringLiteral("gamecontroller.fill"),
        QStringLiteral("moon.stars.fill"), QStringLiteral("sparkles"), QStringLiteral("paintbrush.fill"), QStringLiteral("music.note"),
        QStringLiteral("film.fill"), QStringLiteral("book.fill"), QStringLiteral("airplane"), QStringLiteral("car.fill"), QStringLiteral("leaf.fill"),
        QStringLiteral("flame.fill"), QStringLiteral("bolt.fill"), QStringLiteral("heart.fill") };
}

std::vector<ProfilesSettingsViewModel::Row> ProfilesSettingsViewModel::currentRows()
{
    const ProfileService& service = ProfileService::shared();
    std::vector<Row> rows;
    for (const DockProfile& profile : service.profiles.peek())
        rows.push_back(Row { profile.id, profile.name, profile.symbolName, profile.id == service.activeProfileID.peek() });
    return rows;
}

void ProfilesSettingsViewModel::reload()
{
    std::vector<Row> rows = currentRows();
    // The size test must come first, since this form of std::equal reads as many elements of rows_
    // as rows has. Order counts too, so a mere reordering takes the reset path.
    const bool sameIDs = rows.size() == rows_.size()
        && std::equal(rows.begin(), rows.end(), rows_.begin(), [](const Row& a, const Row& b) { return a.id == b.id; });
    if (sameIDs) {
        // Rows stay in place, so a name field being typed in keeps its text and focus.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Activating another profile alters two rows, the one losing the mark and the one
            // gaining it; unchanged rows emit nothing.
            if (rows[i] == rows_[i])
                continue;
            rows_[i] = rows[i];
            emit dataChanged(index(int(i)), index(int(i)));
        }
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    // Emitted once rows_ is replaced, because canDelete counts it. The branch above cannot change
    // the count and so needs no signal.
    emit profilesChanged();
}

int ProfilesSettingsViewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ProfilesSettingsViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& row = rows_[std::size_t(index.row())];
    switch (role) {
    case ProfileIDRole: return row.id;
    case NameRole: return row.name;
    case SymbolNameRole: return row.symbolName;
    case IsActiveRole: return row.isActive;
    default: return {};
    }
}

QHash<int, QByteArray> ProfilesSettingsViewModel::roleNames() const
{
    return { { ProfileIDRole, "profileID" }, { NameRole, "name" }, { SymbolNameRole, "symbolName" }, { IsActiveRole, "isActive" } };
}

void ProfilesSettingsViewModel::addProfile()
{
    ProfileService& service = ProfileService::shared();
    // The default symbol is not one of symbolChoices(), so a new profile matches none of the
    // offered symbols until one is picked.
    const DockProfile created = service.createProfile(nextNewProfileName(takenNames()), QStringLiteral("circle.grid.3x3.fill"));
    service.activateProfile(created.id);
}

void ProfilesSettingsViewModel::duplicateProfile(const QString& profileID)
{
    ProfileService& service = ProfileService::shared();
    const DockProfile* source = service.profile(profileID);
    if (!source)
        return;
    // Copied before the service is asked to add a profile, so the source read below does not
    // depend on a pointer handed out before the list changed.
    const DockProfile copy = *source;
    service.createProfile(nextDuplicateProfileName(copy.name, takenNames()), copy.symbolName, &copy);
}

void ProfilesSettingsViewModel::deleteProfile(const QString& profileID) { ProfileService::shared().deleteProfile(profileID); }
void ProfilesSettingsViewModel::activateProfile(const QString& profileID) { ProfileService::shared().activateProfile(profileID); }
void ProfilesSettingsViewModel::renameProfile(const QString& profileID, const QString& name) { ProfileService::shared().renameProfile(profileID, name); }
void ProfilesSettingsViewModel::setProfileSymbol(const QString& profileID, const QString& symbolName)
{
    ProfileService::shared().setProfileSymbol(profileID, symbolName);
}

} // namespace palvo
