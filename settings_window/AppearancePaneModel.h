#pragma once

#include "settings_window/AppearanceRows.h"
#include "settings_window/AppearanceSettingWrites.h"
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

public:
    enum Role {
        RowVisibleRole = FirstPaneRole,
        ValueWidthRole,
        ColorRole,
        ShowsClearRole,
        FileNameRole,
        AlphaBadgeRole,
    };

    explicit AppearancePaneModel(QObject* parent = nullptr);
    ~AppearancePaneModel() override;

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

protected:
    void showPane() override;
    PaneResetConfirmation resetConfirmation() const override { return appearanceResetConfirmation(); }
};

// The appearance subsection a pane shows, if it is an appearance pane.
std::optional<AppearanceSubsection> appearanceSubsection(const QString& paneID);
QString appearanceRowKindName(AppearanceRow::Kind kind);

} // namespace palvo
