#pragma once

#include <QWidget>

class QLineEdit;

namespace ostrel {

class FilterMenu;
class HistoryModel;

// The top of the history panel: a magnifying glass, the search field bound both ways to the model's
// query, and the filter menu. The field is disabled while an entry is being edited.
class SearchBar final : public QWidget {
    Q_OBJECT

public:
    explicit SearchBar(HistoryModel& model, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    FilterMenu* filterMenu() const { return filterMenu_; }

private:
    void showQuery();

    HistoryModel& model_;
    QLineEdit* field_;
    FilterMenu* filterMenu_;
};

} // namespace ostrel
