#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace ostrel {

// One section of the settings form: an optional header above a rounded box of rows, each row a label
// on the leading side and its control on the trailing side, or one wide content; thin lines between
// the rows. A hidden row takes no space and draws no line.
class FormSection final : public QWidget {
    Q_OBJECT

public:
    explicit FormSection(const QString& header = {}, QWidget* parent = nullptr);

    // What the rows stand on (white in a light appearance, a little lighter than the window in a dark
    // one): text and symbols in them are made legible against it.
    static QColor background(const QPalette& palette);
    // The secondary text colour, legible on the rows.
    static QColor secondaryText(const QPalette& palette);

    // A row "label … control"; returns the row, to show or hide it. A control that fills takes all the
    // width beside the label (and places its content itself); any other sits at the trailing edge.
    QWidget* addRow(const QString& label, QWidget* control, bool fill = false);
    // A row of one content across the whole width.
    QWidget* addWideRow(QWidget* content);

    QLabel* header() const { return header_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* addRowWidget(QWidget* row);

    QLabel* header_;
    QWidget* box_;
    QVBoxLayout* rows_;
};

} // namespace ostrel
