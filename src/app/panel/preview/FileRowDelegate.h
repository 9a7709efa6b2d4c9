#pragma once

#include <QColor>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace ostrel {
class DesktopServices;
} // namespace ostrel

namespace ostrel::preview {

// Draws a row of a files preview (FileListModel) as it comes into sight: the icon of the file's kind
// at 32 pixels (at 40% when the file is gone), its name over the folder that holds it or "Moved or
// deleted", and while the file exists a magnifying-glass button that shows it in the file manager.
// No widget is made for a row.
class FileRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int iconSize = 32;
    // 5 pixels above and below the icon, and 2 between rows.
    static constexpr int rowHeight = iconSize + 10;
    static constexpr int rowGap = 2;
    static constexpr int buttonSize = 24;
    static constexpr qreal missingOpacity = 0.4;

    explicit FileRowDelegate(DesktopServices& desktop, QObject* parent = nullptr);

    // The reveal button of a row drawn at `row`.
    static QRect revealRect(const QRect& row);
    static QString revealToolTip();

    // The row whose button the pointer is over, or -1; that button is drawn raised.
    void setHoveredRow(int row) { hoveredRow_ = row; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // The magnifying glass in `color`, drawn once for each colour and pixel ratio.
    const QPixmap& symbol(const QColor& color, qreal devicePixelRatio) const;

    DesktopServices& desktop_;
    int hoveredRow_ = -1;
    mutable QPixmap symbol_;
    mutable QColor symbolColor_;
    mutable qreal symbolRatio_ = 0;
};

} // namespace ostrel::preview
