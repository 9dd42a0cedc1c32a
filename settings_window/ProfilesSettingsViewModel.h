#pragma once

#include "dock_model/model/DockProfile.h"
#include "foundation/Cancellable.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <set>
#include <vector>

namespace palvo {

// "Profile", then "Profile 2", "Profile 3"...: the first name no profile has (exact compare).
QString nextNewProfileName(const std::set<QString>& taken);
// "<name> Copy", then "<name> Copy 2"...: the first name no profile has.
QString nextDuplicateProfileName(const QString& name, const std::set<QString>& taken);

// The model of ProfilesSettingsView.qml: one row per profile in stored order, the active
// mark, and the pane's operations, each written through to the profile store at once.
class ProfilesSettingsViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString introduction READ introduction CONSTANT)
    Q_PROPERTY(QString hideSwitcherLabel READ hideSwitcherLabel CONSTANT)
    Q_PROPERTY(QString hideSwitcherHelp READ hideSwitcherHelp CONSTANT)
    Q_PROPERTY(bool hidesProfileStrip READ hidesProfileStrip WRITE setHidesProfileStrip NOTIFY hidesProfileStripChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY profilesChanged)
    Q_PROPERTY(QStringList symbolChoices READ symbolChoices CONSTANT)

public:
    enum Role { ProfileIDRole = Qt::UserRole + 1, NameRole, SymbolNameRole, IsActiveRole };

    explicit ProfilesSettingsViewModel(QObject* parent = nullptr);
    ~ProfilesSettingsViewModel() override;

    QString introduction() const;
    QString hideSwitcherLabel() const;
    QString hideSwitcherHelp() const;
    bool hidesProfileStrip() const;
    void setHidesProfileStrip(bool hides);
    // The last profile cannot be deleted.
    bool canDelete() const { return rows_.size() > 1; }
    static QStringList symbolChoices();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "Add Profile": a new, empty profile that becomes active at once.
    Q_INVOKABLE void addProfile();
    // "Duplicate": a copy at the end of the list; the active profile stays.
    Q_INVOKABLE void duplicateProfile(const QString& profileID);
    Q_INVOKABLE void deleteProfile(const QString& profileID);
    Q_INVOKABLE void activateProfile(const QString& profileID);
    // Every keystroke of the name field: the text as typed.
    Q_INVOKABLE void renameProfile(const QString& profileID, const QString& name);
    Q_INVOKABLE void setProfileSymbol(const QString& profileID, const QString& symbolName);

signals:
    void profilesChanged();
    void hidesProfileStripChanged();

private:
    struct Row {
        QString id;
        QString name;
        QString symbolName;
        bool isActive = false;
        bool operator==(const Row&) const = default;
    };
    static std::vector<Row> currentRows();
    void reload();

    std::vector<Row> rows_;
    Cancellable observation_;
    Cancellable stripObservation_;
};

} // namespace palvo
