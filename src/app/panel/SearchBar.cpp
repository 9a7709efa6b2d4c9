/*
 * Builds the search row and keeps its text field in step with the model's query. Typing goes from
 * the field to the model through setQuery(); changes of the query come back through showQuery(),
 * which writes to the field only when the texts differ. That comparison leaves the cursor where
 * the user is typing, as setText() would move it to the end.
 */
#include "panel/SearchBar.h"

#include "history/HistoryModel.h"
#include "panel/FilterMenu.h"
#include "panel/PanelStyle.h"
#include "panel/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace ostrel {

SearchBar::SearchBar(HistoryModel& model, QWidget* parent)
    : QWidget(parent), model_(model), field_(new QLineEdit(this)), filterMenu_(new FilterMenu(model, this)) {
    setFixedHeight(54);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 0, 18, 0);
    layout->setSpacing(10);

    auto* glass = new QLabel(this);
    glass->setPixmap(SymbolIcons::tinted("magnifyingglass", 17, PanelStyle::secondary(palette()), devicePixelRatioF()));
    layout->addWidget(glass);

    field_->setObjectName(QStringLiteral("searchField"));
    field_->setPlaceholderText(QStringLiteral("Search clipboard history"));
    field_->setFrame(false);
    field_->setFont(PanelStyle::font(19));
    field_->setClearButtonEnabled(false);
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    QPalette fieldPalette = field_->palette();
    fieldPalette.setColor(QPalette::PlaceholderText, PanelStyle::secondary(palette()));
    field_->setPalette(fieldPalette);
    layout->addWidget(field_, 1);
    layout->addWidget(filterMenu_);

    // textEdited is emitted for the user's edits but not for setText(), so showQuery() does not
    // send the query back to the model.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setQuery(text.toStdString()); });
    connect(&model_, &HistoryModel::queryChanged, this, &SearchBar::showQuery);
    connect(&model_, &HistoryModel::isEditingChanged, this, [this] { field_->setEnabled(!model_.isEditing()); });
    // The signals report later changes only, so the query and the editing state that the model
    // already has are applied once by hand.
    showQuery();
    field_->setEnabled(!model_.isEditing());
}

void SearchBar::showQuery() {
    const QString query = QString::fromStdString(model_.query());
    // Typing changes the model first; only changes made elsewhere (Escape, opening) rewrite the field.
    if (field_->text() != query) field_->setText(query);
}

} // namespace ostrel
