#pragma once

#include "foundation/Cancellable.h"
#include "foundation/QmlBridge.h"
#include "settings_window/SettingsPane.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <utility>
#include <vector>

namespace palvo {

// What a pane of rows shows QML besides its rows: the pane it stands for and the texts
// of the confirmation its reset asks for.
class PaneListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    // The pane's identifier ("behaviorVisibility"...); identifiers of other panes show no rows.
    Q_PROPERTY(QString paneID READ paneID WRITE setPaneID NOTIFY paneChanged)
    Q_PROPERTY(QString resetTitle READ resetTitle CONSTANT)
    Q_PROPERTY(QString resetMessage READ resetMessage CONSTANT)
    Q_PROPERTY(QString resetConfirm READ resetConfirm CONSTANT)
    Q_PROPERTY(QString resetCancel READ resetCancel CONSTANT)

public:
    QString paneID() const { return paneID_; }
    void setPaneID(const QString& paneID)
    {
        if (paneID == paneID_)
            return;
        paneID_ = paneID;
        showPane();
        emit paneChanged();
    }
    QString resetTitle() const { return resetConfirmation().title; }
    QString resetMessage() const { return resetConfirmation().message; }
    QString resetConfirm() const { return resetConfirmation().confirm; }
    QString resetCancel() const { return resetConfirmation().cancel; }

signals:
    void paneChanged();

protected:
    using QAbstractListModel::QAbstractListModel;
    // Shows the rows of the new `paneID()`.
    virtual void showPane() = 0;
    virtual PaneResetConfirmation resetConfirmation() const = 0;

private:
    QString paneID_;
};

// The list plumbing of a settings pane whose rows (value types with an `id` and `==`)
// are recomputed from the settings whenever a value they show changes: a new pane resets
// the list, a recomputation with as many rows updates it row by row so that a control
// being used (a slider being dragged) keeps its delegate.
//
// The rows share the fields of a labelled control (`label`, `enabled`, `controlEnabled`,
// `checked`, `choice`, `options`, `value`, `minimum`, `maximum`, `step`, `valueText`);
// their roles are the shared ones below, then a pane's own from `FirstPaneRole`.
template <class Row>
class PaneRowsModel : public PaneListModel {
public:
    enum SharedRole {
        RowIdRole = Qt::UserRole + 1,
        KindRole,
        LabelRole,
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
        FirstPaneRole,
    };

    using PaneListModel::PaneListModel;

    const std::vector<Row>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }

protected:
    // Shows the rows `compute` gives and follows every setting they read: after each
    // change they are computed again. Without `compute` the pane shows no rows.
    void showRows(std::function<std::vector<Row>()> compute)
    {
        compute_ = std::move(compute);
        resetRows(compute_ ? compute_() : std::vector<Row> {});
        observation_.cancel();
        if (compute_)
            observation_ = bridgeTrackedChanges(this, [this] { compute_(); }, [this] { updateRows(compute_()); });
    }

    // A shared role's value for `row`, whose kind is named `kindName`; invalid for a
    // pane's own roles.
    static QVariant sharedData(const Row& row, int role, const QString& kindName)
    {
        switch (role) {
        case RowIdRole: return row.id;
        case KindRole: return kindName;
        case LabelRole: return row.label;
        case RowEnabledRole: return row.enabled;
        case ControlEnabledRole: return row.enabled && row.controlEnabled;
        case CheckedRole: return row.checked;
        case ChoiceRole: return row.choice;
        case OptionsRole: return row.options;
        case ValueRole: return row.value;
        case MinimumRole: return row.minimum;
        case MaximumRole: return row.maximum;
        case StepRole: return row.step;
        case ValueTextRole: return row.valueText;
        default: return {};
        }
    }

    // The shared roles' names, with a pane's own added.
    static QHash<int, QByteArray> roleNamesWith(const QHash<int, QByteArray>& paneRoles)
    {
        QHash<int, QByteArray> names {
            { RowIdRole, "rowId" },
            { KindRole, "kind" },
            { LabelRole, "label" },
            { RowEnabledRole, "rowEnabled" },
            { ControlEnabledRole, "controlEnabled" },
            { CheckedRole, "checked" },
            { ChoiceRole, "choice" },
            { OptionsRole, "options" },
            { ValueRole, "value" },
            { MinimumRole, "minimum" },
            { MaximumRole, "maximum" },
            { StepRole, "step" },
            { ValueTextRole, "valueText" },
        };
        names.insert(paneRoles);
        return names;
    }

    // The row at `index` (valid and in range), for data().
    const Row* rowAt(const QModelIndex& index) const
    {
        return index.isValid() && index.row() >= 0 && index.row() < int(rows_.size()) ? &rows_[std::size_t(index.row())] : nullptr;
    }
    // The id of the row at `row`; empty when there is none.
    QString rowID(int row) const { return row >= 0 && row < int(rows_.size()) ? rows_[std::size_t(row)].id : QString(); }

    void resetRows(std::vector<Row> rows)
    {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

    void updateRows(std::vector<Row> rows)
    {
        if (rows.size() != rows_.size()) {
            resetRows(std::move(rows));
            return;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] == rows_[i])
                continue;
            rows_[i] = std::move(rows[i]);
            emit this->dataChanged(this->index(int(i)), this->index(int(i)));
        }
    }

private:
    std::vector<Row> rows_;
    std::function<std::vector<Row>()> compute_;
    Cancellable observation_;
};

} // namespace palvo
