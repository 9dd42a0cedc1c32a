/*
 * Shows the triggers of one profile as list rows and writes edits back through the profile
 * service. The rows in triggers_ are a copy for display: an edit reads the stored trigger afresh,
 * changes a copy and hands it to the service, without touching the rows. They follow when the
 * tracked profiles change and reload() compares the stored triggers with the shown ones. The free
 * functions convert times of day to text and back, and supply the app picker's entries and names.
 */
#include "settings_window/ProfileTriggersModel.h"

#include "foundation/Localization.h"
#include "foundation/QmlBridge.h"
#include "foundation/Text.h"
#include "platform/DesktopNames.h"
#include "platform/FileDisplayName.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "profiles/ProfileService.h"

#include <QRegularExpression>

namespace palvo {

// Gives the running apps a trigger can be set to; the list is empty when the platform offers no
// workspace.
std::vector<TriggerAppEntry> triggerAppEntries()
{
    std::vector<TriggerAppEntry> entries;
    auto workspace = Platform::find<Workspace>();
    if (!workspace)
        return entries;
    for (const RunningApplication& app : workspace->runningApplications()) {
        // A trigger stores the bundle identifier, so an app without one can't be offered. Apps
        // with another activation policy than regular are left out as well.
        if (!app.bundleIdentifier || app.activationPolicy != ActivationPolicy::regular)
            continue;
        entries.push_back({ *app.bundleIdentifier, app.localizedName.value_or(*app.bundleIdentifier) });
    }
    // The stable sort keeps the workspace's order for names that compare equal, such as two that
    // differ only in case.
    std::stable_sort(entries.begin(), entries.end(), [](const TriggerAppEntry& a, const TriggerAppEntry& b) {
        return text::localizedCaseInsensitiveCompare(a.displayName, b.displayName) < 0;
    });
    return entries;
}

// Falls back step by step: a prompt for the empty identifier of a newly added trigger, then the
// display name of the app the workspace finds, then a name derived from the identifier alone.
QString triggerAppName(const QString& bundleIdentifier)
{
    if (bundleIdentifier.isEmpty())
        return localized("Pick app…");
    if (auto workspace = Platform::find<Workspace>()) {
        if (const auto url = workspace->urlForApplication(bundleIdentifier))
            return displayNameAtPath(url->isLocalFile() ? url->toLocalFile() : url->path());
    }
    return desktopNames()->applicationIdentifier(bundleIdentifier, std::nullopt);
}

// Accepts one or two hour digits and exactly two minute digits, with spaces around them. " 9:05 "
// gives 9 * 60 + 5 = 545, while "9:5" and "24:00" give nothing.
std::optional<qint64> minuteOfDayFromText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

// The remainder of a negative number is negative in C++, hence the added 1440 and the second
// remainder: -30 becomes 1410 and shows as "23:30". 1500 becomes 60 and shows as "01:00".
QString textForMinuteOfDay(qint64 minute)
{
    // Stored values outside one day are shown as the time of day they fall on.
    const qint64 wrapped = ((minute % 1440) + 1440) % 1440;
    return QStringLiteral("%1:%2").arg(wrapped / 60, 2, 10, QLatin1Char('0')).arg(wrapped % 60, 2, 10, QLatin1Char('0'));
}

ProfileTriggersModel::ProfileTriggersModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // The first function only reads the profiles so that they are tracked. A change to another
    // profile also runs reload(), which then finds its own rows equal and emits nothing.
    observation_ = bridgeTrackedChanges(
        this, [] { ProfileService::shared().profiles(); }, [this] { reload(); });
}

ProfileTriggersModel::~ProfileTriggersModel() = default;

QString ProfileTriggersModel::emptyText() const { return localized("No triggers — this profile only activates when picked manually."); }
QString ProfileTriggersModel::addSpaceTitle() const { return desktopText("Space with App…"); }
QString ProfileTriggersModel::spaceLead() const { return desktopText("When on space with"); }

void ProfileTriggersModel::setProfileID(const QString& id)
{
    if (id == profileID_)
        return;
    // Must be set before storedTriggers() runs, since that reads the member. Handlers of
    // profileIDChanged still see the old profile's rows; triggersChanged follows once the new ones
    // are in place.
    profileID_ = id;
    emit profileIDChanged();
    beginResetModel();
    triggers_ = storedTriggers();
    endResetModel();
    emit triggersChanged();
}

// Returns a copy, so no pointer into the service outlives the call. An unknown profile has no
// triggers.
std::vector<ProfileTrigger> ProfileTriggersModel::storedTriggers() const
{
    const DockProfile* profile = ProfileService::shared().profile(profileID_);
    return profile ? profile->triggers : std::vector<ProfileTrigger> {};
}

std::optional<ProfileTrigger> ProfileTriggersModel::trigger(const QString& triggerID) const
{
    // Searches the service's triggers, not the shown rows, so an edit starts from what is stored
    // now. The local copy also keeps both iterators in the same vector.
    const std::vector<ProfileTrigger> stored = storedTriggers();
    const auto it = std::find_if(stored.begin(), stored.end(), [&](const ProfileTrigger& t) { return t.id() == triggerID; });
    return it == stored.end() ? std::nullopt : std::optional<ProfileTrigger>(*it);
}

void ProfileTriggersModel::reload()
{
    std::vector<ProfileTrigger> triggers = storedTriggers();
    // The sizes are compared first because this form of std::equal reads as many elements from
    // triggers_ as the new list has. Order counts too: the same triggers in another order fail the
    // test and reset the list.
    const bool sameIDs = triggers.size() == triggers_.size()
        && std::equal(triggers.begin(), triggers.end(), triggers_.begin(),
            [](const ProfileTrigger& a, const ProfileTrigger& b) { return a.id() == b.id() && a.kindCase() == b.kindCase(); });
    if (sameIDs) {
        // Rows stay in place, so a time field being typed in keeps its focus.
        for (std::size_t i = 0; i < triggers.size(); ++i) {
            if (triggers[i] == triggers_[i])
                continue;
            triggers_[i] = triggers[i];
            emit dataChanged(index(int(i)), index(int(i)));
        }
        return;
    }
    // Reached when a trigger was added, removed, moved or changed its kind. triggersChanged is
    // emitted only on this path, not for edits made in place.
    beginResetModel();
    triggers_ = std::move(triggers);
    endResetModel();
    emit triggersChanged();
}

int ProfileTriggersModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(triggers_.size()); }

QVariant ProfileTriggersModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(triggers_.size()))
        return {};
    const ProfileTrigger& trigger = triggers_[std::size_t(index.row())];
    // Null for the other two kinds; their time texts are then empty and their weekday flags all
    // false.
    const TimeOfDayTrigger* time = trigger.timeOfDay();
    switch (role) {
    case TriggerIDRole: return trigger.id();
    case KindRole:
        switch (trigger.kindCase()) {
        case ProfileTrigger::Case::timeOfDay: return QStringLiteral("timeOfDay");
        case ProfileTrigger::Case::frontmostApp: return QStringLiteral("frontmostApp");
        case ProfileTrigger::Case::space: return QStringLiteral("space");
        }
        return {};
    case StartTextRole: return time ? textForMinuteOfDay(time->startMinuteOfDay) : QString();
    case EndTextRole: return time ? textForMinuteOfDay(time->endMinuteOfDay) : QString();
    case WeekdaysRole: {
        // One flag per button, Sunday (1) first.
        QVariantList flags;
        // The list has seven entries for every kind of trigger. Weekdays 2 to 6 give false, five
        // times true, false.
        for (qint64 day = 1; day <= 7; ++day)
            flags.append(time && time->weekdays.contains(day));
        return flags;
    }
    case AppNameRole:
        if (const auto* app = trigger.frontmostApp())
            return triggerAppName(app->bundleIdentifier);
        if (const auto* space = trigger.space())
            return triggerAppName(space->bundleIdentifier);
        return QString();
    default: return {};
    }
}

QHash<int, QByteArray> ProfileTriggersModel::roleNames() const
{
    return { { TriggerIDRole, "triggerID" }, { KindRole, "kind" }, { StartTextRole, "startText" }, { EndTextRole, "endText" },
        { WeekdaysRole, "weekdays" }, { AppNameRole, "appName" } };
}

void ProfileTriggersModel::addTimeOfDay()
{
    // Starts as 09:00 to 18:00 (540 and 1080 minutes), Monday to Friday with Sunday counted as 1.
    // The row appears through reload(), not from here.
    ProfileService::shared().addTrigger(TimeOfDayTrigger { text::newUuidString(), 540, 1080, { 2, 3, 4, 5, 6 } }, profileID_);
}

// The empty bundle identifier makes the row show the "Pick app…" prompt until selectApp() stores
// one.
void ProfileTriggersModel::addFrontmostApp() { ProfileService::shared().addTrigger(FrontmostAppTrigger { text::newUuidString(), {} }, profileID_); }
void ProfileTriggersModel::addSpace() { ProfileService::shared().addTrigger(SpaceTrigger { text::newUuidString(), {} }, profileID_); }
void ProfileTriggersModel::removeTrigger(const QString& triggerID) { ProfileService::shared().removeTrigger(triggerID, profileID_); }

void ProfileTriggersModel::store(const ProfileTrigger& trigger) { ProfileService::shared().updateTrigger(trigger, profileID_); }

void ProfileTriggersModel::setStartText(const QString& triggerID, const QString& text)
{
    const std::optional<ProfileTrigger> current = trigger(triggerID);
    const auto minute = minuteOfDayFromText(text);
    // Text that is no valid time leaves the stored trigger as it was, as does an id that is gone
    // or belongs to another kind.
    if (!current || !current->timeOfDay() || !minute)
        return;
    // Editing a copy keeps the id, the end and the weekdays. Start and end aren't compared, so
    // 22:00 to 06:00 is stored as 1320 and 360.
    TimeOfDayTrigger edited = *current->timeOfDay();
    edited.startMinuteOfDay = *minute;
    store(edited);
}

void ProfileTriggersModel::setEndText(const QString& triggerID, const QString& text)
{
    const std::optional<ProfileTrigger> current = trigger(triggerID);
    const auto minute = minuteOfDayFromText(text);
    if (!current || !current->timeOfDay() || !minute)
        return;
    TimeOfDayTrigger edited = *current->timeOfDay();
    edited.endMinuteOfDay = *minute;
    store(edited);
}

void ProfileTriggersModel::toggleWeekday(const QString& triggerID, int weekday)
{
    const std::optional<ProfileTrigger> current = trigger(triggerID);
    if (!current || !current->timeOfDay() || weekday < 1 || weekday > 7)
        return;
    TimeOfDayTrigger edited = *current->timeOfDay();
    // erase() reports whether the day was there; if it wasn't, the day is inserted. Toggling 4 in
    // 2, 3, 4, 5, 6 leaves 2, 3, 5, 6, and toggling the last remaining day leaves an empty set.
    if (!edited.weekdays.erase(weekday))
        edited.weekdays.insert(weekday);
    store(edited);
}

void ProfileTriggersModel::selectApp(const QString& triggerID, const QString& bundleIdentifier)
{
    const std::optional<ProfileTrigger> current = trigger(triggerID);
    if (!current)
        return;
    // The trigger is rebuilt with its old id and kind, so reload() updates the row in place. A
    // time of day trigger has no app and is left alone.
    if (current->frontmostApp())
        store(FrontmostAppTrigger { triggerID, bundleIdentifier });
    else if (current->space())
        store(SpaceTrigger { triggerID, bundleIdentifier });
}

QVariantList ProfileTriggersModel::appEntries() const
{
    QVariantList list;
    // The running apps are collected anew on each call, so an app started since the last call is
    // included.
    for (const TriggerAppEntry& entry : triggerAppEntries())
        list.append(QVariantMap { { QStringLiteral("bundleIdentifier"), entry.bundleIdentifier }, { QStringLiteral("displayName"), entry.displayName } });
    return list;
}

} // namespace palvo
