/*
 * Joins the list model and the row delegate in a view that only scrolls and offers the buttons.
 * Pointer moves are turned into a hovered row, which is kept here to detect changes and passed to
 * the delegate for drawing. Clicks and tooltips go through the view to the delegate.
 */
#include "panel/preview/FilesPreview.h"

#include "panel/preview/FileListModel.h"
#include "panel/preview/FileRowDelegate.h"

#include <QMouseEvent>

namespace ostrel::preview {

FilesPreview::FilesPreview(std::vector<URL> urls, IconCache& icons, DesktopServices& desktop, QWidget* parent,
                           FileFacts::Probe probe)
    : QListView(parent), rows_(new FileListModel(std::move(urls), icons, std::move(probe), this)),
      delegate_(new FileRowDelegate(desktop, this)) {
    // The view does not own its model or delegate; both are deleted as its children.
    setModel(rows_);
    setItemDelegate(delegate_);
    // Every row has the same height, so laying out 10,000 of them asks for no row's data.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(18, 18, 18, 18);
    // Without tracking, moves arrive only while a button is held down and hovering would go
    // unnoticed.
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
}

int FilesPreview::rowCount() const { return rows_->rowCount(); }

void FilesPreview::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // Both the rectangle and the pointer are in viewport coordinates. A missing file has no
    // button, so it never counts as hovered.
    const bool overButton = index.isValid() && index.data(FileListModel::ExistsRole).toBool() &&
                            FileRowDelegate::revealRect(visualRect(index)).contains(at);
    hover(overButton ? index.row() : -1);
}

void FilesPreview::leaveEvent(QEvent* event) {
    QListView::leaveEvent(event);
    hover(-1);
}

void FilesPreview::hover(int row) {
    if (row == hoveredRow_) return;
    hoveredRow_ = row;
    delegate_->setHoveredRow(row);
    // Repaints everything in sight, since the old row must lose its raised button as the new one
    // gains it.
    viewport()->update();
}

} // namespace ostrel::preview
