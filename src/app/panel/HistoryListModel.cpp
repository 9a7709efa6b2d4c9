/*
 * Flattens the history model's sections into rows and answers the view's queries from them. A row
 * stores only positions, so titles, ids and selection are looked up in the history model at the
 * time of the call. A change of sections resets the whole list, while a change of selection just
 * announces new data for the existing rows.
 */
#include "panel/HistoryListModel.h"

#include "history/HistoryModel.h"

namespace ostrel {

HistoryListModel::HistoryListModel(HistoryModel& model, QObject* parent) : QAbstractListModel(parent), model_(model) {
    connect(&model_, &HistoryModel::sectionsChanged, this, &HistoryListModel::rebuild);
    connect(&model_, &HistoryModel::selectionChanged, this, [this] {
        // The guard matters because an empty list has no first or last index to report.
        if (!rows_.empty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1), {SelectedRole});
    });
    rebuild();
}

// Two sections with 2 and 3 entries give 8 rows: header 0, items 1 and 2, header 3, items 4 to 6,
// margin 7. The reset calls must enclose the change, since the view's old indexes stop being valid
// with it.
void HistoryListModel::rebuild() {
    beginResetModel();
    rows_.clear();
    const auto& sections = model_.sections();
    for (std::size_t s = 0; s < sections.size(); ++s) {
        rows_.push_back({RowKind::header, s, 0});
        for (const DaySection::Entry& entry : sections[s].items) rows_.push_back({RowKind::item, s, entry.index});
    }
    // The margin row carries the last section's position, so section lookups on it stay in range.
    if (!rows_.empty()) rows_.push_back({RowKind::bottomMargin, sections.size() - 1, 0});
    endResetModel();
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

const ClipItem* HistoryListModel::item(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    // The second check covers a stored position beyond the model's current items. Callers must
    // handle null, which headers and the margin also give.
    if (r.kind != RowKind::item || r.index >= model_.items().size()) return nullptr;
    return &model_.items()[r.index];
}

bool HistoryListModel::isSelected(int row) const {
    const ClipItem* entry = item(row);
    return entry && model_.selection().ids().contains(entry->id);
}

// A linear scan; headers and the margin are skipped because item() is null for them.
std::optional<int> HistoryListModel::rowOf(ClipID id) const {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const ClipItem* entry = item(static_cast<int>(r));
        if (entry && entry->id == id) return static_cast<int>(r);
    }
    return std::nullopt;
}

std::optional<int> HistoryListModel::headerRow(std::size_t section) const {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].kind == RowKind::header && rows_[r].section == section) return static_cast<int>(r);
    }
    // Reached for a section past the last, which the list's pinned header relies on when it asks
    // for the next one.
    return std::nullopt;
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.size()) return {};
    const Row& r = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (r.kind == RowKind::header) return QString::fromStdString(model_.sections()[r.section].title);
        if (const ClipItem* entry = item(index.row())) return QString::fromStdString(entry->title);
        return {};
    case RowKindRole: return static_cast<int>(r.kind);
    // Headers and the margin store 0 as a placeholder, so they return an invalid value instead of
    // seeming to be entry 0.
    case ItemIndexRole: return r.kind == RowKind::item ? QVariant(static_cast<qulonglong>(r.index)) : QVariant();
    case ItemIDRole:
        if (const ClipItem* entry = item(index.row())) return QVariant::fromValue(static_cast<qlonglong>(entry->id));
        return {};
    case SelectedRole: return isSelected(index.row());
    case SectionRole: return static_cast<qulonglong>(r.section);
    default: return {};
    }
}

} // namespace ostrel
