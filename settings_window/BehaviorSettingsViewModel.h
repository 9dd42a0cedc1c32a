#pragma once

#include "settings_window/BehaviorRows.h"
#include "settings_window/PaneRowsModel.h"

#include <QtQml/qqmlregistration.h>

namespace palvo {

// The model of BehaviorSettingsView.qml: the rows of one behaviour pane, read from the
// settings store and redrawn whenever a setting they show changes, whoever changed it.
// Every control writes through at once; the pane keeps no copy of a setting.
class BehaviorSettingsViewModel : public PaneRowsModel<BehaviorRow> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY paneChanged)

public:
    enum Role {
        HelpRole = FirstPaneRole,
        SubTogglesRole,
        ButtonLabelRole,
        ButtonEnabledRole,
    };

    explicit BehaviorSettingsViewModel(QObject* parent = nullptr);
    ~BehaviorSettingsViewModel() override;

    QString sectionTitle() const;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void setChecked(int row, bool on);
    Q_INVOKABLE void setChoice(int row, int choice);
    Q_INVOKABLE void setValue(int row, double value);
    Q_INVOKABLE void setSubToggle(int row, int index, bool on);
    Q_INVOKABLE void pressButton(int row);
    // "Reset Behavior" in the confirmation.
    Q_INVOKABLE void resetBehavior();

protected:
    void showPane() override;
    PaneResetConfirmation resetConfirmation() const override { return behaviorResetConfirmation(); }

private:
    std::optional<BehaviorSubsection> subsection() const;
};

// The behaviour group a pane shows, if it is a behaviour pane.
std::optional<BehaviorSubsection> behaviorSubsection(const QString& paneID);

} // namespace palvo
