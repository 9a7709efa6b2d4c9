#pragma once

#include <QWidget>

class QLabel;

namespace ostrel {

// A small key cap ("Ctrl+Z") with what the keys do beside it, when there is a label.
class KeyHint final : public QWidget {
    Q_OBJECT

public:
    KeyHint(const QString& keys, const QString& label, QWidget* parent = nullptr);

    QString keys() const;
    QString label() const;

private:
    QLabel* keys_;
    QLabel* label_ = nullptr;
};

} // namespace ostrel
