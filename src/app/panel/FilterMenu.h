#pragma once

#include "clip/ClipFilter.h"

#include <QToolButton>

#include <array>

class QAction;

namespace ostrel {

class HistoryModel;

// The type filter of the search bar: a small button labelled with the current filter's title whose
// menu offers the five filters; choosing one sets the model's filter, and the label follows the
// model's filter however it changes (Tab included).
class FilterMenu final : public QToolButton {
    Q_OBJECT

public:
    explicit FilterMenu(HistoryModel& model, QWidget* parent = nullptr);

    // The menu's entry for `filter`.
    QAction* action(ClipFilter filter) const;

private:
    void showFilter();

    HistoryModel& model_;
    std::array<QAction*, allClipFilters.size()> actions_{};
};

} // namespace ostrel
