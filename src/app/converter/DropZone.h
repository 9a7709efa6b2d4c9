#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace ostrel {

// The converter's empty state: a dashed frame that asks for files, with a button that opens the file
// dialog. While a drag carrying files is over the panel it turns to the accent colour, with a solid
// frame and "Drop to convert". The whole frame belongs to it, the gaps between its items included.
class DropZone final : public QWidget {
    Q_OBJECT

public:
    static constexpr int zoneHeight = 44;

    explicit DropZone(QWidget* parent = nullptr);

    bool isTargeted() const { return targeted_; }
    void setTargeted(bool targeted);
    QPushButton* chooseButton() const { return choose_; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QLabel* symbol_;
    QLabel* text_;
    QPushButton* choose_;
    bool targeted_ = false;
};

} // namespace ostrel
