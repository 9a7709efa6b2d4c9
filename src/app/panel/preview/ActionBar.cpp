/*
 * Lays out the row of buttons under a preview and passes their clicks to the history model. The
 * constructor creates every button once; display() then stores the shown item and switches between
 * the normal set and the editing set by visibility alone. Pin and Copy act on the stored item,
 * while the other buttons call the model without naming one, so the model's own selection or
 * editing state decides what they affect.
 */
#include "panel/preview/ActionBar.h"

#include "history/HistoryModel.h"
#include "panel/KeyLabels.h"
#include "panel/preview/PreviewStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace ostrel {

// Gives any widget the bar's height, font and row layout. The widget must not have a layout yet,
// since Qt refuses a second one.
void setUpBar(QWidget* bar) {
    bar->setFixedHeight(ActionBar::height);
    bar->setFont(PreviewStyle::font(12));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(6);
}

ActionBar::ActionBar(HistoryModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setUpBar(this);
    // The cast holds because setUpBar() has just installed a QHBoxLayout on this widget.
    auto* row = static_cast<QHBoxLayout*>(layout());

    editingLabel_ = new QLabel(QStringLiteral("Editing"), this);
    editingLabel_->setObjectName(QStringLiteral("editing"));
    editingLabel_->setFont(PreviewStyle::font(12, QFont::DemiBold));
    PreviewStyle::makeSecondary(editingLabel_);
    row->addWidget(editingLabel_);
    row->addStretch(1);

    // Text, symbol details and tooltip depend on whether the item is pinned, so display() fills
    // them in.
    pin_ = PreviewStyle::barButton(QString(), QStringLiteral("pin"), QString(), this);
    pin_->setObjectName(QStringLiteral("pin"));
    copy_ = PreviewStyle::barButton(QStringLiteral("Copy"), QStringLiteral("doc.on.doc"),
                                    KeyLabels::tooltip(QStringLiteral("Copy to the clipboard without pasting"), KeyModifiers::command(),
                                                       KeyText::enter), this);
    copy_->setObjectName(QStringLiteral("copy"));
    edit_ = PreviewStyle::barButton(QStringLiteral("Edit"), QStringLiteral("pencil"),
                                    KeyLabels::tooltip(QStringLiteral("Edit the text before using it"), KeyModifiers::command(), "E"), this);
    edit_->setObjectName(QStringLiteral("edit"));
    delete_ = PreviewStyle::barButton(QStringLiteral("Delete"), QStringLiteral("trash"),
                                      KeyLabels::tooltip(QStringLiteral("Delete this item from the history"), KeyModifiers::command(),
                                                         KeyText::backspace), this);
    delete_->setObjectName(QStringLiteral("delete"));
    PreviewStyle::makeDestructive(delete_);
    cancel_ = PreviewStyle::barButton(QStringLiteral("Cancel"), QString(), KeyLabels::tooltip(QStringLiteral("Discard the changes"), KeyModifiers::none(), KeyText::escape), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    save_ = PreviewStyle::barButton(QStringLiteral("Save"), QString(), KeyLabels::tooltip(QStringLiteral("Save the edited text"), KeyModifiers::command(), KeyText::enter), this);
    save_->setObjectName(QStringLiteral("save"));
    PreviewStyle::makeProminent(save_);
    // The order here is the order on screen. Hidden buttons take no space in the layout, so each
    // set closes up at the right, behind the stretch.
    for (QPushButton* button : {pin_, copy_, edit_, delete_, cancel_, save_}) row->addWidget(button);

    connect(pin_, &QPushButton::clicked, this, [this] { model_.togglePin(item_); });
    connect(copy_, &QPushButton::clicked, this, [this] { copy(); });
    connect(edit_, &QPushButton::clicked, this, [this] { model_.startEditing(); });
    connect(delete_, &QPushButton::clicked, this, [this] { model_.deleteSelected(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.cancelEditing(); });
    connect(save_, &QPushButton::clicked, this, [this] { model_.saveEditing(); });
}

// Call this again whenever the item, its pinned state or the editing mode changes: the bar listens
// to no model signals and works on its own copy of the item. With editing set, only the label,
// Cancel and Save show, whatever canEdit says. Without it, Pin, Copy and Delete show, and Edit
// joins them if canEdit is true.
void ActionBar::display(const ClipItem& item, bool editing, bool canEdit) {
    item_ = item;
    editingLabel_->setVisible(editing);
    cancel_->setVisible(editing);
    save_->setVisible(editing);
    pin_->setVisible(!editing);
    copy_->setVisible(!editing);
    edit_->setVisible(!editing && canEdit);
    delete_->setVisible(!editing);

    pin_->setText(item.isPinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
    PreviewStyle::setSymbol(pin_, item.isPinned ? QStringLiteral("pin.slash") : QStringLiteral("pin"));
    pin_->setToolTip(KeyLabels::tooltip(item.isPinned ? QStringLiteral("Let this item expire like the rest")
                                                     : QStringLiteral("Keep this item: it is never deleted automatically"),
                                       KeyModifiers::command(), "P"));
}

void ActionBar::copy() {
    // The entry is copied first: selecting it can replace the list this bar's entry came from.
    const ClipItem item = item_;
    // Selects the entry in the model before the choice is reported, so the selection is already on
    // it when the callback runs.
    model_.select(item.id, false);
    // The callback is held in a local variable, so the call does not depend on what the model
    // stores while it runs. PasteMode::copy is what sets this button apart: the item goes to the
    // clipboard without being pasted.
    const HistoryModel::ChooseCallback choose = model_.onChoose();
    choose(item, PasteMode::copy);
}

} // namespace ostrel
