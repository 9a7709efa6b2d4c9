/*
 * Paints the rows and handles the clicks and tooltips of their buttons, which exist only as
 * geometry. Painting, clicks and tooltips all take the button's place from revealRect(), so what
 * is drawn and what reacts stay together. The file's state comes from the model's roles. The view
 * reports the hovered row and must repaint itself afterwards, as setting it here draws nothing.
 */
#include "panel/preview/FileRowDelegate.h"

#include "panel/preview/FileListModel.h"
#include "panel/preview/PreviewStyle.h"
#include "xdg/DesktopServices.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace ostrel::preview {

namespace {

// An item is 44 pixels high, as sizeHint() says; the row takes the upper 42 and leaves the gap
// below it.
QRect rowRect(const QRect& option) { return {option.left(), option.top(), option.width(), FileRowDelegate::rowHeight}; }

} // namespace

FileRowDelegate::FileRowDelegate(DesktopServices& desktop, QObject* parent)
    : QStyledItemDelegate(parent), desktop_(desktop) {}

// Uses the row's left, top and width but not its height, so a caller may also pass the full item
// rectangle with the gap. For a row at 0, 0 that is 300 wide, the button starts at 276, 9.
QRect FileRowDelegate::revealRect(const QRect& row) {
    return {row.left() + row.width() - buttonSize, row.top() + (rowHeight - buttonSize) / 2, buttonSize, buttonSize};
}

QString FileRowDelegate::revealToolTip() { return QStringLiteral("Show in File Manager"); }

// Only the latest colour and ratio are kept, so a change of either replaces the pixmap. The
// returned reference shows the new one from then on.
const QPixmap& FileRowDelegate::symbol(const QColor& color, qreal devicePixelRatio) const {
    if (symbol_.isNull() || color != symbolColor_ || devicePixelRatio != symbolRatio_) {
        symbol_ = PreviewStyle::tinted(QStringLiteral("magnifyingglass"), 16, color, devicePixelRatio);
        symbolColor_ = color;
        symbolRatio_ = devicePixelRatio;
    }
    return symbol_;
}

void FileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect row = rowRect(option.rect);
    const bool exists = index.data(FileListModel::ExistsRole).toBool();
    const QPalette& palette = option.palette;
    // The view paints its items with a shared painter, so opacity, font and pen must be put back
    // before the next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRect iconRect(row.left(), row.top() + (rowHeight - iconSize) / 2, iconSize, iconSize);
    painter->setOpacity(exists ? 1.0 : missingOpacity);
    index.data(Qt::DecorationRole).value<QIcon>().paint(painter, iconRect);
    painter->setOpacity(1.0);

    int textRight = row.right();
    if (exists) {
        const QRect button = revealRect(row);
        if (hoveredRow_ == index.row()) {
            QPainterPath face;
            face.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
            painter->fillPath(face, palette.color(QPalette::Button));
        }
        const QPixmap& glass = symbol(palette.color(QPalette::ButtonText), painter->device()->devicePixelRatioF());
        // The size in logical pixels, because the pixmap holds more physical ones on a dense
        // screen and would otherwise be placed off centre.
        const QSize size = glass.deviceIndependentSize().toSize();
        painter->drawPixmap(button.left() + (button.width() - size.width()) / 2,
                            button.top() + (button.height() - size.height()) / 2, glass);
        textRight = button.left() - 10;
    }

    // QRect::right() is the last pixel inside, hence the 1: an icon over 0 to 31 puts the text at
    // 42.
    const int left = iconRect.right() + 1 + 10;
    // Both ends count. In a 300-pixel row the text runs from 42 to 266, 225 pixels, or to 299 when
    // there is no button. A very narrow view gives 0 rather than a negative width.
    const int width = std::max(0, textRight - left + 1);
    const QFont nameFont = PreviewStyle::font(13, QFont::Medium);
    const QFont whereFont = PreviewStyle::font(11);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics whereMetrics(whereFont);
    // Centres the two lines and the pixel between them: heights of 16 and 14 leave 11 of the 42,
    // so the name starts 5 down.
    int y = row.top() + (rowHeight - nameMetrics.height() - 1 - whereMetrics.height()) / 2;

    painter->setFont(nameFont);
    painter->setPen(palette.color(QPalette::WindowText));
    painter->drawText(QRect(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, width));
    y += nameMetrics.height() + 1;
    painter->setFont(whereFont);
    painter->setPen(PreviewStyle::secondary(palette));
    painter->drawText(QRect(left, y, width, whereMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      whereMetrics.elidedText(index.data(FileListModel::WhereRole).toString(), Qt::ElideMiddle, width));
    painter->restore();
}

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight + rowGap};
}

// Returning true tells the view that the event has been dealt with. Presses and double clicks on
// the button are taken without any effect; the release is what opens the file manager.
bool FileRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease &&
        event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The position is tested before the model is asked, so a click elsewhere in the row needs no
    // facts about the file.
    if (mouse->button() != Qt::LeftButton || !revealRect(rowRect(option.rect)).contains(mouse->position().toPoint()))
        return false;
    if (!index.data(FileListModel::ExistsRole).toBool()) return false;
    if (event->type() == QEvent::MouseButtonRelease) desktop_.showInFileManager(index.data(FileListModel::PathRole).toString());
    return true;
}

bool FileRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && index.data(FileListModel::ExistsRole).toBool() &&
        revealRect(rowRect(option.rect)).contains(event->pos())) {
        // Given the button's rectangle, Qt hides the tip once the pointer leaves it.
        QToolTip::showText(event->globalPos(), revealToolTip(), view->viewport(), revealRect(rowRect(option.rect)));
        return true;
    }
    // Moving to another part of the row or to a missing file must not leave the old tip standing.
    QToolTip::hideText();
    return false;
}

} // namespace ostrel::preview
