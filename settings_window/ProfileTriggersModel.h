#pragma once

#include "dock_model/model/ProfileTrigger.h"
#include "foundation/Cancellable.h"

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace palvo {

// One application offered by the trigger editors' application menu.
struct TriggerAppEntry {
    QString bundleIdentifier;
    QString displayName;
    bool operator==(const TriggerAppEntry&) const = default;
};

// The running regular applications with a bundle identifier, named by their localized
// name (or identifier), sorted by name without regard to case; equal names keep the
// workspace's order.
std::vector<TriggerAppEntry> triggerAppEntries();
// The face of the application menu: "Pick app…" while none is chosen, else the file
// manager's name of the installed application, else the identifier itself.
QString triggerAppName(const QString& bundleIdentifier);
// "HH:mm" (or "H:mm") to minutes after midnight; none for anything else.
std::optional<qint64> minuteOfDayFromText(const QString& text);
QString textForMinuteOfDay(qint64 minute);

// The triggers of one profile, as its row in the profiles pane lists and edits them.
// Every edit is stored at once through the profile store.
class ProfileTriggersModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString profileID READ profileID WRITE setProfileID NOTIFY profileIDChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY triggersChanged)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    // The words of the trigger of the applications on the current Space, as this desktop
    // calls its Spaces.
    Q_PROPERTY(QString addSpaceTitle READ addSpaceTitle CONSTANT)
    Q_PROPERTY(QString spaceLead READ spaceLead CONSTANT)

public:
    enum Role { TriggerIDRole = Qt::UserRole + 1, KindRole, StartTextRole, EndTextRole, WeekdaysRole, AppNameRole };

    explicit ProfileTriggersModel(QObject* parent = nullptr);
    ~ProfileTriggersModel() override;

    QString profileID() const { return profileID_; }
    void setProfileID(const QString& id);
    bool isEmpty() const { return triggers_.empty(); }
    QString emptyText() const;
    QString addSpaceTitle() const;
    QString spaceLead() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "Add Trigger…": 09:00 to 18:00 on Monday to Friday, or an application trigger that
    // names no application yet. Stored at once.
    Q_INVOKABLE void addTimeOfDay();
    Q_INVOKABLE void addFrontmostApp();
    Q_INVOKABLE void addSpace();
    Q_INVOKABLE void removeTrigger(const QString& triggerID);
    // Text typed into a time field; ignored unless it is a time of day.
    Q_INVOKABLE void setStartText(const QString& triggerID, const QString& text);
    Q_INVOKABLE void setEndText(const QString& triggerID, const QString& text);
    Q_INVOKABLE void toggleWeekday(const QString& triggerID, int weekday);
    Q_INVOKABLE void selectApp(const QString& triggerID, const QString& bundleIdentifier);
    // [{bundleIdentifier, displayName}], built afresh for each opening of the menu.
    Q_INVOKABLE QVariantList appEntries() const;

signals:
    void profileIDChanged();
    void triggersChanged();

private:
    std::vector<ProfileTrigger> storedTriggers() const;
    // The stored trigger, so that edits made before this model redraws are built upon.
    std::optional<ProfileTrigger> trigger(const QString& triggerID) const;
    void store(const ProfileTrigger& trigger);
    void reload();

    QString profileID_;
    std::vector<ProfileTrigger> triggers_;
    Cancellable observation_;
};

} // namespace palvo
