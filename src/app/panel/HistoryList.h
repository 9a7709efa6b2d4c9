#pragma once

#include <QListView>

#include <optional>

namespace ostrel {

class HistoryListModel;
class HistoryModel;

// The left column of the history panel: the loaded entries grouped by day, the header of the section
// at the top edge pinned while its rows scroll beneath. A click selects through the model, with the
// modifiers held then; a double click pastes the entry. When the model asks for it, the focused row is
// scrolled into view by the least movement. The list holds no state of its own and never takes the
// keyboard focus: the panel's key map drives it through the model.
class HistoryList final : public QListView {
    Q_OBJECT

public:
    explicit HistoryList(HistoryModel& model, QWidget* parent = nullptr);

    HistoryListModel& rows() const { return *rows_; }
    // The rectangle of an entry's row in the viewport, or absent when it is not listed.
    std::optional<QRect> rowRect(std::int64_t id);
    // The section whose header is pinned at the top and where it is drawn, when the section's own
    // header has scrolled out of view.
    struct PinnedHeader {
        std::size_t section;
        QRect rect;
    };
    std::optional<PinnedHeader> pinnedHeader();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The item row under a point of the viewport; the pinned header covers what lies beneath it.
    std::optional<int> itemRowAt(const QPoint& point);
    void scrollToFocus();

    HistoryModel& model_;
    HistoryListModel* rows_;
};

} // namespace ostrel
