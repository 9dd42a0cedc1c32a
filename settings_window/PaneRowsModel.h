#pragma once

#include <QAbstractListModel>
#include <QString>

#include <utility>
#include <vector>

namespace palvo {

// The list plumbing of a settings pane whose rows (value types with an `id` and `==`)
// are recomputed from the settings whenever a value they show changes: a new pane resets
// the list, a recomputation with as many rows updates it row by row so that a control
// being used (a slider being dragged) keeps its delegate.
template <class Row>
class PaneRowsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const std::vector<Row>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }

protected:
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
};

} // namespace palvo
