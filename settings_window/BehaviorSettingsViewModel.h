#pragma once

#include "foundation/Cancellable.h"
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
    // The pane's identifier ("behaviorVisibility"...); other identifiers show no rows.
    Q_PROPERTY(QString paneID READ paneID WRITE setPaneID NOTIFY paneChanged)
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY paneChanged)
    Q_PROPERTY(QString resetTitle READ resetTitle CONSTANT)
    Q_PROPERTY(QString resetMessage READ resetMessage CONSTANT)
    Q_PROPERTY(QString resetConfirm READ resetConfirm CONSTANT)
    Q_PROPERTY(QString resetCancel READ resetCancel CONSTANT)

public:
    enum Role {
        RowIdRole = Qt::UserRole + 1,
        KindRole,
        LabelRole,
        HelpRole,
        RowEnabledRole,
        ControlEnabledRole,
        CheckedRole,
        ChoiceRole,
        OptionsRole,
        ValueRole,
        MinimumRole,
        MaximumRole,
        StepRole,
        ValueTextRole,
        SubTogglesRole,
        ButtonLabelRole,
        ButtonEnabledRole,
    };

    explicit BehaviorSettingsViewModel(QObject* parent = nullptr);
    ~BehaviorSettingsViewModel() override;

    QString paneID() const { return paneID_; }
    void setPaneID(const QString& paneID);
    QString sectionTitle() const;
    QString resetTitle() const { return behaviorResetConfirmation().title; }
    QString resetMessage() const { return behaviorResetConfirmation().message; }
    QString resetConfirm() const { return behaviorResetConfirmation().confirm; }
    QString resetCancel() const { return behaviorResetConfirmation().cancel; }

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void setChecked(int row, bool on);
    Q_INVOKABLE void setChoice(int row, int choice);
    Q_INVOKABLE void setValue(int row, double value);
    Q_INVOKABLE void setSubToggle(int row, int index, bool on);
    Q_INVOKABLE void pressButton(int row);
    // "Reset Behavior" in the confirmation.
    Q_INVOKABLE void resetBehavior();

signals:
    void paneChanged();

private:
    std::optional<BehaviorSubsection> subsection() const;
    void observe();
    void refresh();

    QString paneID_;
    Cancellable observation_;
};

// The behaviour group a pane shows, if it is a behaviour pane.
std::optional<BehaviorSubsection> behaviorSubsection(const QString& paneID);

} // namespace palvo
