#pragma once

#include <QWidget>

namespace ostrel {

class FlowLayout;

// One row of options: its label in a narrow column on the left, in line with the first row of its
// content, and the content wrapping like words on the right.
class OptionRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int labelWidth = 66;
    static constexpr int labelHeight = 20;
    static constexpr int spacing = 8;
    static constexpr int contentSpacing = 6;

    explicit OptionRow(const QString& label, QWidget* parent = nullptr);

    QString label() const;
    // Adds a control to the content, after those added before.
    void add(QWidget* control);

private:
    FlowLayout* content_;
};

} // namespace ostrel
