/*
 * Builds the widgets for a run in progress, a finished run and a message. Each lays itself out
 * once in its constructor; afterwards its setter only refills what is there, so one widget can
 * serve run after run. The outcome's lines and the message arrive as finished text, while the
 * working title is made here from the progress numbers. Child widgets are raw pointers because
 * their Qt parents own and delete them. Cancel, Show and Copy are not connected to anything here;
 * their getters hand them out.
 */
#include "converter/ConverterSections.h"

#include "converter/ConverterHeader.h"
#include "converter/ConverterStyle.h"
#include "converter/ConverterTexts.h"
#include "converter/LineLimitedText.h"
#include "panel/PanelStyle.h"
#include "panel/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// The height of a section that shows a single line or two.
constexpr int sectionMinimumHeight = 44;

// The label starts empty and showSymbol fills it. Its fixed 16-pixel square keeps the text beside
// it in place whichever symbol is set.
QLabel* symbolLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedSize(16, 16);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The pixmap is made for the symbol, colour and pixel ratio of this call, so a change of symbol or
// colour needs another call.
void showSymbol(QLabel& label, std::string_view symbol, const QColor& colour) {
    label.setPixmap(SymbolIcons::tinted(symbol, 13, colour, label.devicePixelRatioF()));
}

// The object name is separate from the title, so it stays the same when the title changes, as it
// does on the Copy button.
QPushButton* smallButton(const QString& title, const char* name, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(ConverterStyle::font(11));
    return button;
}

} // namespace

// The stretches added first and last share the spare height, which keeps the title row and the bar
// centred when the section is taller than they are.
WorkingSection::WorkingSection(QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), cancel_(smallButton(QStringLiteral("Cancel"), "cancelButton", this)),
      bar_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("workingSection"));
    setMinimumHeight(sectionMinimumHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addStretch(1);
    // This layout is made without a parent; addLayout below hands it to the column, which then
    // owns it.
    auto* top = new QHBoxLayout;
    title_->setObjectName(QStringLiteral("workingTitle"));
    // Without this, QLabel would guess from the text whether it is rich text.
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(PanelStyle::monospacedDigitsFont(13));
    top->addWidget(title_, 1);
    top->addWidget(cancel_);
    column->addLayout(top);
    bar_->setObjectName(QStringLiteral("progressBar"));
    // The range is fixed and does not follow the run's total: whole units would lose the fraction
    // of a unit under way, and Qt shows a range of 0 to 0 as a busy indicator.
    bar_->setRange(0, barSteps);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    column->addWidget(bar_);
    column->addStretch(1);
}

// Shows one progress report in both the title and the bar. With 1.5 of 4 done, the title counts
// file 2 of 4 and the bar stands at 1.5 / 4 * 1000 = 375.
void WorkingSection::setProgress(double done, int total, const std::optional<ConversionOffer>& runningOffer) {
    const QString title = QString::fromStdString(ConverterTexts::workingTitle(done, total, runningOffer));
    title_->setText(title);
    // The bar's own text is hidden, so the title serves as its name for assistive technology.
    bar_->setAccessibleName(title);
    // A total of 0 or 1 fills the bar over one unit.
    const double units = std::max(total, 1);
    // Clamping keeps the fraction between 0 and 1. QProgressBar ignores a value outside its range,
    // so an unclamped one would leave the bar at its old position. A total of 0 clamps to 0 units
    // and gives an empty bar.
    const double fraction = ConverterTexts::clampedProgress(done, total) / units;
    bar_->setValue(static_cast<int>(std::lround(fraction * barSteps)));
}

// The initialisers run in the order the fields are declared: actions_ must stay declared before
// show_ and copy_, which take it as their parent.
FinishedSection::FinishedSection(QWidget* parent)
    : QWidget(parent), icon_(symbolLabel("finishedSymbol", this)), summary_(new LineLimitedText(2, this)),
      clear_(makeClearButton(this)), failures_(new LineLimitedText(3, this)), actions_(new QWidget(this)),
      show_(smallButton(QStringLiteral("Show in File Manager"), "showButton", actions_)),
      copy_(smallButton(QStringLiteral("Copy"), "copyButton", actions_)) {
    setObjectName(QStringLiteral("finishedSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setFont(ConverterStyle::font(12.5, QFont::Medium));
    top->addWidget(icon_, 0, Qt::AlignTop);
    top->addWidget(summary_, 1, Qt::AlignTop);
    top->addWidget(clear_, 0, Qt::AlignTop);
    column->addLayout(top);

    failures_->setObjectName(QStringLiteral("failureLine"));
    failures_->setFont(ConverterStyle::font(11));
    ConverterStyle::useSecondaryText(*failures_);
    column->addWidget(failures_);

    actions_->setObjectName(QStringLiteral("finishedActions"));
    // Made with actions_ as its parent, the layout is installed on that widget, so hiding actions_
    // hides both buttons at once.
    auto* buttons = new QHBoxLayout(actions_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    buttons->addWidget(show_);
    buttons->addWidget(copy_);
    buttons->addStretch(1);
    column->addWidget(actions_);
}

// Sets every part that varies on each call, so nothing is left over from an earlier outcome. A
// change of the copied state alone goes through here as well.
void FinishedSection::setOutcome(const ConversionOutcome& outcome, const std::string& summary,
                                 const std::optional<std::string>& failureLine, bool copied) {
    const bool saved = !outcome.saved.empty();
    // Three looks result: files saved without failures give a green check mark, files saved with
    // some failures an orange check mark, and nothing saved an orange warning, also when the run
    // was stopped.
    symbol_ = saved ? "checkmark.circle.fill" : "exclamationmark.triangle.fill";
    symbolColour_ = saved && outcome.failures.empty() ? PanelStyle::green : PanelStyle::orange;
    showSymbol(*icon_, symbol_, symbolColour_);
    summary_->setText(QString::fromStdString(summary));
    failures_->setText(failureLine ? QString::fromStdString(*failureLine) : QString());
    // A hidden widget takes no room in the layout, so the buttons move up when there is no failure
    // line.
    failures_->setVisible(failureLine.has_value());
    actions_->setVisible(saved);
    copy_->setText(copied ? QStringLiteral("Copied") : QStringLiteral("Copy"));
    // One copy per outcome: the button stays disabled until a call with copied false, the state to
    // which the model's finish() returns for each new run.
    copy_->setEnabled(!copied);
}

// The symbol is the same for every message, so it is drawn once here and its label needs no field.
MessageSection::MessageSection(QWidget* parent)
    : QWidget(parent), text_(new LineLimitedText(0, this)), clear_(makeClearButton(this)) {
    setObjectName(QStringLiteral("messageSection"));
    setMinimumHeight(sectionMinimumHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = symbolLabel("messageSymbol", this);
    showSymbol(*icon, "exclamationmark.triangle.fill", PanelStyle::orange);
    text_->setObjectName(QStringLiteral("messageText"));
    text_->setFont(ConverterStyle::font(12.5));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(text_, 1, Qt::AlignVCenter);
    row->addWidget(clear_, 0, Qt::AlignVCenter);
}

void MessageSection::setText(const std::string& text) { text_->setText(QString::fromStdString(text)); }

} // namespace ostrel
