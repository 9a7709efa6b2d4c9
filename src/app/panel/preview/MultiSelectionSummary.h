#pragma once

#include "clip/ClipItem.h"

#include <unicode/locid.h>

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;

namespace ostrel {

class HistoryModel;

// What the pane shows for two or more selected entries: a bar with Pin or Unpin and Delete for all
// of them, and how many are selected and pinned.
class MultiSelectionSummary final : public QWidget {
    Q_OBJECT

public:
    explicit MultiSelectionSummary(HistoryModel& model, QWidget* parent = nullptr);

    // `selected` are the selected entries present in the list; `allPinned` is the model's.
    void display(const std::vector<ClipItem>& selected, bool allPinned, const icu::Locale& locale);

    // "1,204 items selected".
    static QString countText(std::size_t count, const icu::Locale& locale);
    // "All pinned", "3 pinned", or nothing when none is pinned.
    static QString pinnedText(const std::vector<ClipItem>& selected, const icu::Locale& locale);

private:
    HistoryModel& model_;
    QPushButton* pin_;
    QPushButton* delete_;
    QLabel* symbol_;
    QLabel* count_;
    QLabel* pinned_;
};

} // namespace ostrel
