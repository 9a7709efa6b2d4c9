/*
 * Lays out a key cap and, when there is one, a label beside it. The colours are taken from the
 * palette once, in the constructor, so a later change of palette does not reach them.
 */
#include "panel/KeyHint.h"

#include "panel/PanelStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace ostrel {

KeyHint::KeyHint(const QString& keys, const QString& label, QWidget* parent) : QWidget(parent), keys_(new QLabel(keys, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    // Plain text keeps a key such as "<" from being read as markup.
    keys_->setTextFormat(Qt::PlainText);
    keys_->setFont(PanelStyle::font(10, QFont::DemiBold));
    const QColor cap = PanelStyle::withAlpha(PanelStyle::primary(palette()), 0.08);
    keys_->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1, %2, %3, %4); border-radius: 4px; padding: 1px 5px; }")
                             .arg(cap.red())
                             .arg(cap.green())
                             .arg(cap.blue())
                             .arg(cap.alpha()));
    keys_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(keys_, 0, Qt::AlignVCenter);
    // Without a label no widget is made, so the cap has no spacing after it, and label() must
    // allow for null.
    if (!label.isEmpty()) {
        label_ = new QLabel(label, this);
        label_->setTextFormat(Qt::PlainText);
        label_->setFont(PanelStyle::font(11));
        QPalette secondary = label_->palette();
        secondary.setColor(QPalette::WindowText, PanelStyle::secondary(palette()));
        label_->setPalette(secondary);
        layout->addWidget(label_);
    }
}

QString KeyHint::keys() const { return keys_->text(); }
QString KeyHint::label() const { return label_ ? label_->text() : QString(); }

} // namespace ostrel
