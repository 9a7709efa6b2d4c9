#pragma once

#include <QCheckBox>

namespace ostrel {

// A check box of the settings form whose box keeps a visible edge on the form's rows, checked or not:
// the style draws the empty box in colours close to a dark row's, so the edge is drawn over it in a
// colour that stands out from the row as a symbol does.
class FormToggle final : public QCheckBox {
    Q_OBJECT

public:
    explicit FormToggle(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ostrel
