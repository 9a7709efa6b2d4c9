/*
 * Shows one of two contents in the strip: the question before clearing the history, or the status
 * on the left and key hints on the right. It keeps no copy of what it shows; each watched change
 * of the model or of the paste preference runs rebuild(), which discards the row and makes it
 * again from the current state. Buttons only call the model, whose signals then bring the next
 * content. The background follows the same confirmation state when painted.
 */
#include "panel/FooterBar.h"

#include "panel/KeyLabels.h"
#include "history/HistoryModel.h"
#include "panel/KeyHint.h"
#include "panel/PanelStyle.h"
#include "panel/SymbolIcons.h"
#include "settings/Preferences.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>

namespace ostrel {
namespace {

QLabel* plainLabel(const QString& text, QWidget* parent, bool secondary) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(PanelStyle::font(11));
    if (secondary) {
        QPalette palette = label->palette();
        // The colour is set on a copy of the label's palette, so only this label is dimmed.
        palette.setColor(QPalette::WindowText, PanelStyle::secondary(parent->palette()));
        label->setPalette(palette);
    }
    return label;
}

QLabel* symbolLabel(std::string_view symbol, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The label has no text, so the symbol's name is its accessible name; visibleTexts() reads it
    // back as, for example, "[trash]".
    label->setAccessibleName(QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size())));
    label->setPixmap(SymbolIcons::tinted(symbol, 12, color, parent->devicePixelRatioF()));
    return label;
}

} // namespace

FooterBar::FooterBar(HistoryModel& model, Preferences& preferences, QWidget* parent)
    : QWidget(parent), model_(model), preferences_(preferences), layout_(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("footer"));
    setFixedHeight(32);
    setFont(PanelStyle::font(11));
    layout_->setContentsMargins(18, 0, 18, 0);
    layout_->setSpacing(14);
    // The signals need one common type for this list to compile; a signal with other arguments
    // needs a connect of its own. An operation that emits several of them rebuilds the strip
    // several times.
    for (auto changed : {&HistoryModel::isConfirmingClearAllChanged, &HistoryModel::totalCountChanged,
                         &HistoryModel::unpinnedCountChanged, &HistoryModel::pendingUndoChanged,
                         &HistoryModel::isEditingChanged, &HistoryModel::selectionChanged, &HistoryModel::itemsChanged}) {
        connect(&model_, changed, this, &FooterBar::rebuild);
    }
    preferencesWatch_ = preferences_.observe([this](Preferences::Setting setting) {
        // Of the preferences, only this one changes the strip: it decides between the "Paste" and
        // "Copy" hints.
        if (setting == Preferences::Setting::pasteDirectly) rebuild();
    });
    // Fills the strip for the first time, before any signal has come.
    rebuild();
}

// Groups digits as the default locale does: 1234 becomes "1,234" in US English.
QString FooterBar::count(std::int64_t n) { return QLocale().toString(static_cast<qlonglong>(n)); }

QString FooterBar::itemCount(std::int64_t n) { return n == 1 ? QStringLiteral("1 item") : count(n) + QStringLiteral(" items"); }

QString FooterBar::deletedCount(std::int64_t n) {
    return n == 1 ? QStringLiteral("Deleted 1 item") : QStringLiteral("Deleted ") + count(n) + QStringLiteral(" items");
}

QString FooterBar::clearAllQuestion(std::int64_t totalCount, std::int64_t unpinnedCount) {
    // Fewer unpinned than total means that some entries are pinned and will stay: with 120 in
    // total and 117 unpinned it asks "Delete 117 items? Pinned items stay."
    if (unpinnedCount < totalCount)
        return QStringLiteral("Delete ") + count(unpinnedCount) + QStringLiteral(" items? Pinned items stay. This cannot be undone.");
    return QStringLiteral("Delete all ") + count(unpinnedCount) + QStringLiteral(" items? This cannot be undone.");
}

void FooterBar::rebuild() {
    // The old children go once control is back in the event loop: a button of theirs may be the one
    // whose click changed the model.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion comes later, so the old widget is hidden now or it would still be seen
            // beside the new ones.
            widget->hide();
            // Until it is deleted the old widget is still a child; without its name, a search by
            // object name finds only its replacement.
            widget->setObjectName(QString());
            widget->deleteLater();
        }
        // takeAt() hands over the layout item, which must be deleted here. That does not delete
        // the widget it held.
        delete item;
    }
    if (model_.isConfirmingClearAll()) {
        addConfirmation();
    } else {
        addStatus();
        // The stretch pushes the hints to the right edge.
        layout_->addStretch(1);
        addHints();
    }
    // Shown now rather than when the layout next runs, so the strip never shows a mix of old and new.
    for (int i = 0; i < layout_->count(); ++i) {
        if (QWidget* widget = layout_->itemAt(i)->widget()) widget->show();
    }
    // The background depends on the confirmation state too, so the strip itself is repainted, not
    // just its children.
    update();
}

QPushButton* FooterBar::addButton(const QString& name, const QString& title) {
    auto* button = new QPushButton(title, this);
    button->setObjectName(name);
    button->setFont(PanelStyle::font(11));
    // Clicking a button of the strip does not take the keyboard focus from where the user is
    // typing.
    button->setFocusPolicy(Qt::NoFocus);
    layout_->addWidget(button);
    return button;
}

void FooterBar::addConfirmation() {
    // The symbol's red is fitted to the reddish ground that paintEvent() fills during the
    // confirmation.
    layout_->addWidget(symbolLabel("trash", PanelStyle::legible(PanelStyle::red, confirmationBackground(), PanelStyle::symbolTarget), this));
    auto* question = plainLabel(clearAllQuestion(model_.totalCount(), model_.unpinnedCount()), this, false);
    question->setObjectName(QStringLiteral("clearAllQuestion"));
    layout_->addWidget(question);
    layout_->addStretch(1);
    // Escape is the key map's: it ends the confirmation before any button could see the key.
    QPushButton* cancel = addButton(QStringLiteral("cancelClearAll"), QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, &model_, [this] { model_.setConfirmingClearAll(false); });
    QPushButton* confirm = addButton(QStringLiteral("confirmClearAll"), QStringLiteral("Delete"));
    // A red dark enough for its white title.
    const QColor red = PanelStyle::legible(PanelStyle::red, Qt::white, PanelStyle::textTarget);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px; padding: 2px 10px; }")
                               .arg(red.name()));
    connect(confirm, &QPushButton::clicked, &model_, [this] { model_.clearAll(); });
}

void FooterBar::addStatus() {
    const auto& undo = model_.pendingUndo();
    if (!undo) {
        auto* status = plainLabel(itemCount(model_.totalCount()), this, true);
        status->setObjectName(QStringLiteral("itemCount"));
        layout_->addWidget(status);
    } else {
        // While a deletion can be undone, its count and the Undo button take the place of the
        // total.
        layout_->addWidget(symbolLabel("trash", PanelStyle::secondary(palette()), this));
        auto* status = plainLabel(deletedCount(undo->count), this, false);
        status->setObjectName(QStringLiteral("deletedCount"));
        layout_->addWidget(status);
        QPushButton* button = addButton(QStringLiteral("undo"), QStringLiteral("Undo"));
        button->setToolTip(KeyLabels::tooltip(QStringLiteral("Bring the deleted items back"), KeyModifiers::command(), "Z"));
        connect(button, &QPushButton::clicked, &model_, [this] { model_.undoDelete(); });
        // The hint has an empty label, since the button beside it already says what the keys do.
        layout_->addWidget(new KeyHint(KeyLabels::combo(KeyModifiers::command(), "Z"), QString(), this));
    }
    // Offered only when there is something to clear: with 50 entries, all pinned, the button is
    // left out. It is also left out during editing and while an undo is pending.
    if (model_.unpinnedCount() > 0 && !model_.isEditing() && !undo) {
        QPushButton* clear = addButton(QStringLiteral("clearAll"), QStringLiteral("Clear All…"));
        clear->setFlat(true);
        clear->setCursor(Qt::PointingHandCursor);
        clear->setToolTip(KeyLabels::tooltip(QStringLiteral("Delete the whole history"),
                                             KeyModifiers::command() | KeyModifiers::shift(), KeyText::backspace));
        QPalette palette = clear->palette();
        palette.setColor(QPalette::ButtonText, PanelStyle::secondary(this->palette()));
        clear->setPalette(palette);
        connect(clear, &QPushButton::clicked, &model_, [this] { model_.askToClearAll(); });
    }
}

// The first matching state decides: editing, then a selection of two or more, then a single
// selected entry. With nothing selected there are no hints.
void FooterBar::addHints() {
    const auto hint = [this](const QString& keys, const QString& label) { layout_->addWidget(new KeyHint(keys, label, this)); };
    if (model_.isEditing()) {
        hint(KeyLabels::combo(KeyModifiers::command(), KeyText::enter), QStringLiteral("Save"));
        hint(KeyLabels::combo(KeyModifiers::none(), KeyText::escape), QStringLiteral("Cancel"));
    } else if (model_.selection().ids().size() >= 2) {
        // With several entries selected, only deletion is hinted at.
        hint(KeyLabels::combo(KeyModifiers::command(), KeyText::backspace), QStringLiteral("Delete"));
    } else if (const ClipItem* item = model_.selectedItem()) {
        // Without pasting, choosing an entry leaves it on the clipboard for the user to paste.
        hint(KeyLabels::combo(KeyModifiers::none(), KeyText::enter),
             preferences_.pasteDirectly() ? QStringLiteral("Paste") : QStringLiteral("Copy"));
        // An image gets no plain text hint.
        if (item->kind != ClipKind::image) {
            hint(KeyLabels::combo(KeyModifiers::option(), KeyText::enter), QStringLiteral("Plain text"));
        }
        hint(KeyLabels::combo(KeyModifiers::command(), KeyText::backspace), QStringLiteral("Delete"));
    }
}

// Lists what the strip shows from left to right. It walks the layout rather than the children, so
// widgets that rebuild() took out but that are not yet deleted are not listed.
QStringList FooterBar::visibleTexts() const {
    QStringList texts;
    for (int i = 0; i < layout_->count(); ++i) {
        QWidget* widget = layout_->itemAt(i)->widget();
        // The stretch is a layout item without a widget.
        if (!widget) continue;
        if (const auto* hint = qobject_cast<KeyHint*>(widget)) {
            // A hint reads as its keys, a space and its label, or as the keys alone when the label
            // is empty.
            texts << (hint->label().isEmpty() ? hint->keys() : hint->keys() + QStringLiteral(" ") + hint->label());
        } else if (const auto* button = qobject_cast<QPushButton*>(widget)) {
            texts << button->text();
        } else if (const auto* label = qobject_cast<QLabel*>(widget)) {
            texts << (label->text().isEmpty() ? QStringLiteral("[") + label->accessibleName() + QStringLiteral("]") : label->text());
        }
    }
    return texts;
}

// Shared by paintEvent() and the trash symbol, so the symbol's contrast is worked out against the
// colour really painted.
QColor FooterBar::confirmationBackground() const {
    return PanelStyle::over(PanelStyle::withAlpha(PanelStyle::red, 0.08), palette().color(QPalette::Window));
}

void FooterBar::paintEvent(QPaintEvent*) {
    // Outside the confirmation nothing is painted here, and the strip keeps its ordinary
    // background.
    if (!model_.isConfirmingClearAll()) return;
    QPainter painter(this);
    painter.fillRect(rect(), confirmationBackground());
}

} // namespace ostrel
