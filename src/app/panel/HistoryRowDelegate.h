#pragma once

#include <QStyledItemDelegate>

#include <cstddef>

namespace ostrel {

class HistoryListModel;

// Draws the rows of the history list: section headers, and entry rows with their kind badge, their
// title on one line and, for the first nine entries, the Ctrl+digit that chooses them.
class HistoryRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 36;
    static constexpr int rowGap = 1;
    static constexpr int listInset = 8;
    static constexpr int bottomMargin = 8;

    explicit HistoryRowDelegate(const HistoryListModel& rows, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static int headerHeight();
    // Draws a section header's title into `rect` (the full width of the list).
    static void paintHeader(QPainter& painter, const QRect& rect, const QString& title, const QPalette& palette);
    // "Ctrl+1" … "Ctrl+9" for the entries at positions 0 to 8; empty from position 9 on.
    static QString hint(std::size_t index);

private:
    const HistoryListModel& rows_;
};

} // namespace ostrel
