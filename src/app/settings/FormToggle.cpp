/*
 * Lets the style paint the check box, then strokes a thin rounded outline over the indicator, in a
 * colour made legible against the form's row background.
 */
#include "settings/FormToggle.h"

#include "panel/PanelStyle.h"
#include "settings/FormSection.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace ostrel {

FormToggle::FormToggle(QWidget* parent) : QCheckBox(parent) { setFocusPolicy(Qt::StrongFocus); }

void FormToggle::paintEvent(QPaintEvent* event) {
    QCheckBox::paintEvent(event);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style itself says where the indicator lies, so the outline follows its size and side;
    // the option has to be filled in before it is asked.
    const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    const QPalette& colours = palette();
    const QColor edge = PanelStyle::legible(PanelStyle::withAlpha(PanelStyle::primary(colours), 0.45),
                                            FormSection::background(colours), PanelStyle::symbolTarget);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}

} // namespace ostrel
