#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace ostrel {

// A row that says what the program may not do yet and offers the way there: an orange warning sign,
// the explanation wrapped over as many lines as it needs, and a button.
class PermissionRow final : public QWidget {
    Q_OBJECT

public:
    PermissionRow(const QString& text, const QString& button, std::function<void()> action, QWidget* parent = nullptr);

    void setText(const QString& text);
    QLabel* label() const { return text_; }
    QPushButton* button() const { return button_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintSymbol();

    QLabel* symbol_;
    QLabel* text_;
    QPushButton* button_;
};

} // namespace ostrel
