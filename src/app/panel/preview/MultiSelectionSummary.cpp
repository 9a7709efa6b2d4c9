/*
 * Builds the page for a multiple selection once, then rewrites its texts and symbols each time
 * display() is called. The constructor leaves the pin button without a title or tooltip and the
 * labels blank, so display() has to run before the page is shown. The two buttons call the model
 * directly and change nothing here; their effect becomes visible with the next display() call. The
 * two text functions depend only on their arguments.
 */
#include "panel/preview/MultiSelectionSummary.h"

#include "panel/KeyLabels.h"
#include "history/HistoryModel.h"
#include "locale/GroupedNumber.h"
#include "panel/preview/ActionBar.h"
#include "panel/preview/PreviewStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

// The click handlers use the model through the stored reference, so it has to outlive this widget.
MultiSelectionSummary::MultiSelectionSummary(HistoryModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    setUpBar(bar);
    // The cast is unchecked: it relies on setUpBar() having given the bar a QHBoxLayout, so that
    // call has to come first.
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    row->addStretch(1);
    // The title and tooltip depend on the selection and are left to display(). A symbol is still
    // passed here because barButton() sets the icon size only when it gets one, and setSymbol()
    // later draws at that size.
    pin_ = PreviewStyle::barButton(QString(), QStringLiteral("pin"), QString(), bar);
    pin_->setObjectName(QStringLiteral("pin"));
    delete_ = PreviewStyle::barButton(QStringLiteral("Delete"), QStringLiteral("trash"),
                                      KeyLabels::tooltip(QStringLiteral("Delete these items from the history"), KeyModifiers::command(),
                                                         KeyText::backspace), bar);
    delete_->setObjectName(QStringLiteral("delete"));
    PreviewStyle::makeDestructive(delete_);
    row->addWidget(pin_);
    row->addWidget(delete_);
    connect(pin_, &QPushButton::clicked, this, [this] { model_.togglePinSelected(); });
    connect(delete_, &QPushButton::clicked, this, [this] { model_.deleteSelected(); });
    column->addWidget(bar);
    column->addWidget(PreviewStyle::separator(this));

    auto* summary = new QVBoxLayout;
    summary->setSpacing(10);
    summary->addStretch(1);
    symbol_ = new QLabel(this);
    symbol_->setAlignment(Qt::AlignCenter);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("count"));
    count_->setFont(PreviewStyle::font(15, QFont::DemiBold));
    count_->setAlignment(Qt::AlignCenter);
    pinned_ = new QLabel(this);
    pinned_->setObjectName(QStringLiteral("pinned"));
    pinned_->setFont(PreviewStyle::font(12));
    pinned_->setAlignment(Qt::AlignCenter);
    PreviewStyle::makeSecondary(pinned_);
    summary->addWidget(symbol_);
    summary->addWidget(count_);
    summary->addWidget(pinned_);
    summary->addStretch(1);
    // The stretch factor gives the summary all the height below the bar; the equal stretches
    // inside it then keep the three labels vertically centred.
    column->addLayout(summary, 1);
}

void MultiSelectionSummary::display(const std::vector<ClipItem>& selected, bool allPinned, const icu::Locale& locale) {
    pin_->setText(allPinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
    PreviewStyle::setSymbol(pin_, allPinned ? QStringLiteral("pin.slash") : QStringLiteral("pin"));
    pin_->setToolTip(KeyLabels::tooltip(allPinned ? QStringLiteral("Let these items expire like the rest")
                                                 : QStringLiteral("Keep these items: they are never deleted automatically"),
                                       KeyModifiers::command(), "P"));
    // Drawn again at each call, so the symbol follows the current palette and the pixel ratio of
    // the screen the widget is on.
    symbol_->setPixmap(PreviewStyle::tinted(QStringLiteral("square.on.square"), 36,
                                            PreviewStyle::tertiary(palette()), devicePixelRatioF()));
    count_->setText(countText(selected.size(), locale));
    const QString pinned = pinnedText(selected, locale);
    pinned_->setText(pinned);
    // A hidden label takes no room in the layout, so the count stays centred when nothing is
    // pinned.
    pinned_->setVisible(!pinned.isEmpty());
}

QString MultiSelectionSummary::countText(std::size_t count, const icu::Locale& locale) {
    return QString::fromStdString(groupedNumber(static_cast<std::int64_t>(count), locale)) +
           QStringLiteral(" items selected");
}

QString MultiSelectionSummary::pinnedText(const std::vector<ClipItem>& selected, const icu::Locale& locale) {
    const auto pinned = std::count_if(selected.begin(), selected.end(), [](const ClipItem& item) { return item.isPinned; });
    if (pinned == 0) return {};
    // Zero has already returned above, so an empty list never reads "All pinned" although 0 equals
    // its size. With five entries, three pinned give "3 pinned" and five give "All pinned".
    if (static_cast<std::size_t>(pinned) == selected.size()) return QStringLiteral("All pinned");
    return QString::fromStdString(groupedNumber(pinned, locale)) + QStringLiteral(" pinned");
}

} // namespace ostrel
