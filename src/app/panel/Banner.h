#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace ostrel {

// A warning strip across the panel: an orange symbol, a message and a button on a faint orange ground.
class Banner final : public QWidget {
    Q_OBJECT

public:
    explicit Banner(QWidget* parent = nullptr);

    // Shows `symbol`, `text` and a button titled `action` that runs `perform`.
    void show(const std::string& symbol, const QString& text, const QString& action, std::function<void()> perform);

    QString text() const;
    QPushButton* button() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The strip's orange wash over the window's colour.
    QColor background() const;

    QLabel* symbol_;
    QLabel* text_;
    QPushButton* button_;
    std::function<void()> perform_;
};

} // namespace ostrel
