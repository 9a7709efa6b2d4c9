#include "panel/HistoryList.h"

#include "history/HistoryModel.h"
#include "panel/HistoryListModel.h"
#include "panel/HistoryRowDelegate.h"
#include "panel/QtKeyTranslation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace ostrel {

HistoryList::HistoryList(HistoryModel& model, QWidget* parent)
    : QListView(parent), model_(model), rows_(new HistoryListModel(model, this)) {
    setObjectName(QStringLiteral("historyList"));
    setModel(rows_);
    setItemDelegate(new HistoryRowDelegate(*rows_, this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    // A slim scroll bar, drawn over the panel's background like the rest of the list.
    setStyleSheet(QStringLiteral(
        "QListView { background: transparent; }"
        "QScrollBar:vertical { width: 8px; background: transparent; margin: 2px 1px 2px 1px; }"
        "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 70); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    connect(&model_, &HistoryModel::scrollTokenChanged, this, &HistoryList::scrollToFocus);
}

std::optional<QRect> HistoryList::rowRect(std::int64_t id) {
    const auto row = rows_->rowOf(id);
    if (!row) return std::nullopt;
    executeDelayedItemsLayout();
    return visualRect(rows_->index(*row));
}

std::optional<HistoryList::PinnedHeader> HistoryList::pinnedHeader() {
    executeDelayedItemsLayout();
    const QModelIndex top = indexAt(QPoint(viewport()->width() / 2, 0));
    if (!top.isValid()) return std::nullopt;
    const std::size_t section = rows_->row(top.row()).section;
    const auto ownHeader = rows_->headerRow(section);
    if (!ownHeader) return std::nullopt;
    const int height = HistoryRowDelegate::headerHeight();
    // The section's own header is at the very top: it is drawn as a row.
    if (visualRect(rows_->index(*ownHeader)).top() >= 0) return std::nullopt;
    int y = 0;
    if (const auto next = rows_->headerRow(section + 1)) y = std::min(0, visualRect(rows_->index(*next)).top() - height);
    return PinnedHeader{section, QRect(0, y, viewport()->width(), height)};
}

std::optional<int> HistoryList::itemRowAt(const QPoint& point) {
    if (const auto pinned = pinnedHeader(); pinned && pinned->rect.contains(point)) return std::nullopt;
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || !rows_->item(index.row())) return std::nullopt;
    // The 1-point gap below a row belongs to no row.
    const QRect rect = visualRect(index);
    if (point.y() >= rect.top() + HistoryRowDelegate::rowHeight) return std::nullopt;
    return index.row();
}

void HistoryList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto row = itemRowAt(event->position().toPoint());
    if (!row) return;
    model_.click(rows_->item(*row)->id, QtKeyTranslation::eventFlags(event->modifiers()));
}

void HistoryList::mouseReleaseEvent(QMouseEvent*) {}

void HistoryList::mouseMoveEvent(QMouseEvent*) {}

void HistoryList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto row = itemRowAt(event->position().toPoint());
    if (!row) return;
    // The entry of the row clicked, also when a reload is due that would put another at its place.
    model_.chooseListed(rows_->item(*row)->id, PasteMode::paste);
}

void HistoryList::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    const auto pinned = pinnedHeader();
    if (!pinned) return;
    QPainter painter(viewport());
    // Opaque, in the panel's colour (the list's own background is see-through), so the rows that
    // scroll beneath never show through the heading.
    const QPalette& panel = window()->palette();
    painter.fillRect(pinned->rect, panel.color(QPalette::Window));
    HistoryRowDelegate::paintHeader(painter, pinned->rect, QString::fromStdString(model_.sections()[pinned->section].title), panel);
}

void HistoryList::scrollToFocus() {
    const auto focus = model_.selection().focus();
    if (!focus) return;
    const auto row = rows_->rowOf(*focus);
    if (!row) return;
    executeDelayedItemsLayout();
    const QRect rect = visualRect(rows_->index(*row));
    // Rows near the top edge lie under their section's pinned header; the first row of a section
    // brings its header into view with it.
    int top = rect.top();
    int limit = HistoryRowDelegate::headerHeight();
    if (*row > 0 && rows_->row(*row - 1).kind == HistoryListModel::RowKind::header) {
        top = visualRect(rows_->index(*row - 1)).top();
        limit = 0;
    }
    const int bottom = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    if (top < limit) {
        bar->setValue(bar->value() - (limit - top));
    } else if (rect.top() + HistoryRowDelegate::rowHeight > bottom) {
        bar->setValue(bar->value() + (rect.top() + HistoryRowDelegate::rowHeight - bottom));
    }
    viewport()->update();
}

} // namespace ostrel
