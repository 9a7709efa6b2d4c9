#pragma once

#include "clip/ClipItem.h"

#include <QAbstractListModel>

#include <cstddef>
#include <optional>
#include <vector>

namespace ostrel {

class HistoryModel;

// The history model's day sections as one flat list for the list view: each section's header row,
// then one row per entry, and a last empty row that keeps 8 points free below the list. Rebuilt
// whenever the sections change; the selection only repaints.
class HistoryListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum class RowKind { header, item, bottomMargin };

    enum Role {
        RowKindRole = Qt::UserRole + 1, // RowKind as int
        ItemIndexRole,                  // the entry's position in the model's items
        ItemIDRole,                     // the entry's id
        SelectedRole,                   // whether the entry is selected
        SectionRole,                    // the section's position in the model's sections
    };

    struct Row {
        RowKind kind = RowKind::item;
        std::size_t section = 0;
        // For item rows: the entry's position in the model's items.
        std::size_t index = 0;
    };

    explicit HistoryListModel(HistoryModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const Row& row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // The entry of an item row.
    const ClipItem* item(int row) const;
    bool isSelected(int row) const;
    // The row of the entry with `id`, and the header row of a section.
    std::optional<int> rowOf(ClipID id) const;
    std::optional<int> headerRow(std::size_t section) const;

private:
    void rebuild();

    HistoryModel& model_;
    std::vector<Row> rows_;
};

} // namespace ostrel
