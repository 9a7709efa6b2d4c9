#pragma once

#include "clip/ClipItem.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace ostrel {

class HistoryModel;

// The row of buttons above the preview that act on the focused entry: Pin or Unpin, Copy, Edit (for
// an entry whose text can be edited) and Delete; while the entry is being edited, "Editing" with
// Cancel and Save instead. The buttons call the model; the bar handles no keys.
class ActionBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 40;

    explicit ActionBar(HistoryModel& model, QWidget* parent = nullptr);

    // Shows the bar for `item`; `editing` and `canEdit` are the model's.
    void display(const ClipItem& item, bool editing, bool canEdit);

    const ClipItem& item() const { return item_; }

private:
    void copy();

    HistoryModel& model_;
    ClipItem item_;
    QLabel* editingLabel_;
    QPushButton* pin_;
    QPushButton* copy_;
    QPushButton* edit_;
    QPushButton* delete_;
    QPushButton* cancel_;
    QPushButton* save_;
};

// Lays out a bar of the pane: 40 pixels high, 14 pixels in from each side, 6 between its elements,
// in a 12-pixel font.
void setUpBar(QWidget* bar);

} // namespace ostrel
