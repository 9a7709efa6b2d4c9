#pragma once

#include <QWidget>

namespace ostrel::preview {

// One line of plain text, shortened with "…" (in the middle unless told otherwise) when it is wider
// than the label.
class ElidedLabel final : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(QString text, Qt::Alignment alignment, QWidget* parent = nullptr,
                Qt::TextElideMode elision = Qt::ElideMiddle);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Qt::Alignment alignment_;
    Qt::TextElideMode elision_;
};

} // namespace ostrel::preview
