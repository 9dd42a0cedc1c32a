#pragma once

#include "foundation/Cancellable.h"
#include "settings_window/AppearanceRows.h"
#include "settings_window/PaneRowsModel.h"

#include <QtQml/qqmlregistration.h>

namespace palvo {

// The model of AppearanceSettingsView.qml: the rows of one appearance pane, read from the
// settings store and the system Dock mirror and redrawn whenever a value they show changes,
// whoever changed it (this pane, another pane, a theme switch, a reset). Every control writes
// through at once; the pane keeps no copy of a setting.
class AppearancePaneModel : public PaneRowsModel<AppearanceRow> {
    Q_OBJECT
    QML_ELEMENT
    // The pane's identifier ("appearanceIndicators"...); other identifiers show no rows.
    Q_PROPERTY(QString paneID READ paneID WRITE setPaneID NOTIFY paneChanged)
    Q_PROPERTY(QString resetTitle READ resetTitle CONSTANT)
    Q_PROPERTY(QString resetMessage READ resetMessage CONSTANT)
    Q_PROPERTY(QString resetConfirm READ resetConfirm CONSTANT)
    Q_PROPERTY(QString resetCancel READ resetCancel CONSTANT)

public:
    enum Role {
        RowIdRole = Qt::UserRole + 1,
        KindRole,
        LabelRole,
        RowVisibleRole,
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
        ValueWidthRole,
        ColorRole,
        ShowsClearRole,
        FileNameRole,
        AlphaBadgeRole,
    };

    explicit AppearancePaneModel(QObject* parent = nullptr);
    ~AppearancePaneModel() override;

    QString paneID() const { return paneID_; }
    void setPaneID(const QString& paneID);
    QString resetTitle() const { return appearanceResetConfirmation().title; }
    QString resetMessage() const { return appearanceResetConfirmation().message; }
    QString resetConfirm() const { return appearanceResetConfirmation().confirm; }
    QString resetCancel() const { return appearanceResetConfirmation().cancel; }

    // The index of the first row with that id and kind name, or -1.
    Q_INVOKABLE int rowIndex(const QString& id, const QString& kind) const;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void setChecked(int row, bool on);
    Q_INVOKABLE void setChoice(int row, int choice);
    Q_INVOKABLE void setValue(int row, double value);
    Q_INVOKABLE void setColor(int row, const QColor& color);
    // A file chosen in the image dialog (a local file URL); an empty URL changes nothing.
    Q_INVOKABLE void chooseImage(int row, const QUrl& file);
    Q_INVOKABLE void clearImage(int row);
    // "Reset Appearance" in the confirmation.
    Q_INVOKABLE void resetAppearance();

signals:
    void paneChanged();

private:
    std::optional<AppearanceSubsection> subsection() const;
    std::vector<AppearanceRow> computeRows() const;
    void observe();
    QString paneID_;
    Cancellable observation_;
};

// The appearance subsection a pane shows, if it is an appearance pane.
std::optional<AppearanceSubsection> appearanceSubsection(const QString& paneID);
QString appearanceRowKindName(AppearanceRow::Kind kind);

} // namespace palvo
