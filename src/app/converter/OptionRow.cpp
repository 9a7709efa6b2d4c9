/*
 * Puts a label of fixed size beside a wrapping layout, so the contents of stacked rows start at
 * the same x, 66 + 8 = 74 pixels in.
 */
#include "converter/OptionRow.h"

#include "converter/ConverterStyle.h"
#include "converter/FlowLayout.h"

#include <QHBoxLayout>
#include <QLabel>

namespace ostrel {

OptionRow::OptionRow(const QString& label, QWidget* parent) : QWidget(parent), content_(new FlowLayout(contentSpacing)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    auto* title = new QLabel(label, this);
    title->setObjectName(QStringLiteral("rowLabel"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(ConverterStyle::font(11));
    title->setFixedSize(labelWidth, labelHeight);
    title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    ConverterStyle::useSecondaryText(*title);
    row->addWidget(title, 0, Qt::AlignTop);
    // Gives content_ its parent; until then it has no owner.
    row->addLayout(content_, 1);
}

// Finds the title by its object name, which must stay the same as in the constructor.
QString OptionRow::label() const { return findChild<QLabel*>(QStringLiteral("rowLabel"))->text(); }

void OptionRow::add(QWidget* control) { content_->addWidget(control); }

} // namespace ostrel
