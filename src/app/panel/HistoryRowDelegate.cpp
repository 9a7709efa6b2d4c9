/*
 * Measures and paints the rows of the history list, whose kind, entry and selection it reads from
 * the list model. sizeHint() gives each kind of row its height, and paint() must fill no more than
 * that height less the gap. An entry is laid out from both ends: the badge on the left, the key
 * hint on the right, and the title in what remains between them.
 */
#include "panel/HistoryRowDelegate.h"

#include "panel/KeyLabels.h"
#include "panel/HistoryListModel.h"
#include "panel/KindBadge.h"
#include "panel/PanelStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace ostrel {
namespace {

constexpr int rowInset = 8;
constexpr int spacing = 10;

} // namespace

HistoryRowDelegate::HistoryRowDelegate(const HistoryListModel& rows, QObject* parent) : QStyledItemDelegate(parent), rows_(rows) {}

// The 10 above and 4 below are the insets paintHeader() takes off again, which leaves exactly the
// height of the font for the title.
int HistoryRowDelegate::headerHeight() { return 10 + QFontMetrics(PanelStyle::font(11, QFont::DemiBold)).height() + 4; }

QString HistoryRowDelegate::hint(std::size_t index) {
    if (index > 8) return {};
    // Positions count from 0 and digits from 1, so position 0 shows 1 and position 8 shows 9.
    return KeyLabels::combo(KeyModifiers::command(), std::to_string(index + 1));
}

// The gap is part of the row's height but is never painted: an entry takes 36 + 1 = 37 pixels and
// paint() fills the upper 36, which keeps neighbouring selections apart.
QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    switch (rows_.row(index.row()).kind) {
    case HistoryListModel::RowKind::header: return {option.rect.width(), headerHeight() + rowGap};
    case HistoryListModel::RowKind::item: return {option.rect.width(), rowHeight + rowGap};
    case HistoryListModel::RowKind::bottomMargin: return {option.rect.width(), bottomMargin};
    }
    return {};
}

void HistoryRowDelegate::paintHeader(QPainter& painter, const QRect& rect, const QString& title, const QPalette& palette) {
    painter.save();
    painter.setFont(PanelStyle::font(11, QFont::DemiBold));
    painter.setPen(PanelStyle::secondary(palette));
    // listInset + 8 puts the title 16 pixels from the edge, the same place where the badges of the
    // entries start (listInset + rowInset). Change them together.
    const QRect text = rect.adjusted(listInset + 8, 10, -(listInset + 8), -4);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(painter.font()).elidedText(title, Qt::ElideRight, text.width()));
    painter.restore();
}

void HistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const HistoryListModel::Row& row = rows_.row(index.row());
    // The list's own palette has a see-through background, so colours are chosen against the panel's.
    const QPalette& palette = option.widget ? option.widget->window()->palette() : option.palette;
    if (row.kind == HistoryListModel::RowKind::header) {
        QRect header = option.rect;
        // The option's rectangle includes the gap below the header; with it the title would sit
        // too low.
        header.setHeight(headerHeight());
        paintHeader(*painter, header, index.data(Qt::DisplayRole).toString(), palette);
        return;
    }
    const ClipItem* item = rows_.item(index.row());
    // A row that has no entry is left blank.
    if (!item) return;
    const bool selected = rows_.isSelected(index.row());
    // For a row 330 wide starting at 0, the selection runs from 8 with a width of 314, and the
    // content inside it starts at 16 with a width of 298.
    const QRect whole(option.rect.x() + listInset, option.rect.y(), option.rect.width() - 2 * listInset, rowHeight);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QPainterPath background;
        background.addRoundedRect(QRectF(whole), 8, 8);
        painter->fillPath(background, PanelStyle::selectedContent(palette));
    }
    const QRect content = whole.adjusted(rowInset, 0, -rowInset, 0);
    const QRectF badge(content.x(), content.y() + (rowHeight - KindBadge::size) / 2.0, KindBadge::size, KindBadge::size);
    KindBadge::paint(*painter, badge, *item, selected, palette);

    // The right edge still free for text; the key hint moves it left, and the title ends there.
    int right = content.right();
    // Takes the entry's own position, not the row number, which counts the headers as well.
    const QString digit = hint(row.index);
    if (!digit.isEmpty()) {
        const QFont font = PanelStyle::monospacedDigitsFont(11, QFont::Medium);
        painter->setFont(font);
        // Quieter than the title, yet as legible as any text of the panel.
        painter->setPen(selected ? QColor(Qt::white) : PanelStyle::secondary(palette));
        const QFontMetrics metrics(font);
        const int width = metrics.horizontalAdvance(digit);
        // From a whole-pixel origin: right-aligned text would start between pixels and blur.
        const int baseline = content.y() + (rowHeight - metrics.height()) / 2 + metrics.ascent();
        painter->drawText(QPoint(right - width, baseline), digit);
        right -= width + 4;
    }

    // Drawn text is never read as markup: a copied "<b>" shows as typed.
    const QFont titleFont = PanelStyle::font(13);
    painter->setFont(titleFont);
    painter->setPen(selected ? QColor(Qt::white) : PanelStyle::primary(palette));
    const int left = static_cast<int>(badge.right()) + spacing;
    // In a very narrow row the hint can reach past the badge; the width then stays at 0 instead of
    // going negative.
    const QRect titleRect(left, content.y(), std::max(0, right - left), rowHeight);
    const QString title = QString::fromStdString(item->title);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, titleRect.width()));
    painter->restore();
}

} // namespace ostrel
