/*
 * Builds two alternative panes beside an icon, a normal one and a confirmation, and shows one of
 * them at a time. Three pieces of state decide what is visible: the content last given to
 * setContent, the hover flag and the pending action. Changes to them end in refresh, which works
 * out the visibility of panes, buttons and spinner afresh, so no handler needs to know what was
 * shown before. A click on an action button only stores the action; the matching callback runs
 * once the confirm button is clicked.
 */
#include "memory/AppRow.h"

#include "converter/ConverterStyle.h"
#include "locale/DateTimeText.h"
#include "memory/MemoryBadges.h"
#include "memory/MemoryTexts.h"
#include "memory/Spinner.h"
#include "panel/PanelStyle.h"
#include "panel/SymbolIcons.h"
#include "panel/preview/ElidedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {
namespace {

constexpr int iconSize = 20;

// The parent owns the button. Without a focus policy, a click on it leaves the keyboard focus
// where it was.
QToolButton* symbolButton(const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(13, 13));
    button->setFixedSize(22, 22);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPushButton* smallButton(const char* name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(PanelStyle::font(11));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The panes are parents of widgets created after them, and members are initialised in the order
// the class declares them, not the order written here. So normal_ and confirmation_ must stay
// declared ahead of their children.
AppRow::AppRow(QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), normal_(new QWidget(this)),
      title_(new preview::ElidedLabel({}, Qt::AlignLeft, normal_)), idleBadge_(new IdleBadge(normal_)),
      subtitle_(new preview::ElidedLabel({}, Qt::AlignLeft, normal_, Qt::ElideRight)),
      spinner_(new Spinner(Spinner::mini, normal_)), relaunchButton_(symbolButton("relaunchButton", normal_)),
      quitButton_(symbolButton("quitButton", normal_)), memory_(new QLabel(normal_)), confirmation_(new QWidget(this)),
      question_(new QLabel(confirmation_)), cancelButton_(smallButton("cancelButton", confirmation_)),
      confirmButton_(smallButton("confirmButton", confirmation_)) {
    setObjectName(QStringLiteral("appRow"));
    setFixedHeight(rowHeight);
    setAttribute(Qt::WA_Hover);

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(sideInset, 0, sideInset, 0);
    line->setSpacing(10);
    icon_->setObjectName(QStringLiteral("appIcon"));
    icon_->setFixedSize(iconSize, iconSize);
    icon_->setAlignment(Qt::AlignCenter);
    line->addWidget(icon_);
    // Both panes have stretch 1, but a hidden widget takes neither room nor spacing in a box
    // layout, so the visible pane gets all that the icon leaves. In a row 300 wide that is 300 - 2
    // * 16 - 20 - 10 = 238.
    line->addWidget(normal_, 1);
    line->addWidget(confirmation_, 1);

    // The normal layout: name and subtitle, the actions, the memory out of RAM.
    auto* normal = new QHBoxLayout(normal_);
    normal->setContentsMargins(0, 0, 0, 0);
    normal->setSpacing(0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    title_->setObjectName(QStringLiteral("appTitle"));
    title_->setFont(ConverterStyle::font(12.5));
    texts->addWidget(title_);
    auto* subline = new QHBoxLayout;
    subline->setSpacing(5);
    subline->addWidget(idleBadge_);
    subtitle_->setObjectName(QStringLiteral("appSubtitle"));
    subtitle_->setFont(ConverterStyle::font(10.5));
    subtitle_->setForegroundRole(QPalette::WindowText);
    subline->addWidget(subtitle_, 1);
    texts->addLayout(subline);
    // The texts alone stretch, so the buttons and the spinner take their room from them when they
    // appear, and the memory stays at the right edge.
    normal->addLayout(texts, 1);
    normal->addSpacing(6);
    normal->addWidget(spinner_);
    normal->addWidget(relaunchButton_);
    normal->addWidget(quitButton_);
    memory_->setObjectName(QStringLiteral("outOfRAM"));
    memory_->setFont(PanelStyle::monospacedDigitsFont(12));
    memory_->setMinimumWidth(56);
    memory_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    normal->addWidget(memory_);

    // The confirmation: the question, "Cancel" and the confirm button.
    auto* confirmation = new QHBoxLayout(confirmation_);
    confirmation->setContentsMargins(0, 0, 0, 0);
    confirmation->setSpacing(6);
    question_->setObjectName(QStringLiteral("question"));
    question_->setFont(ConverterStyle::font(12.5, QFont::Medium));
    // A label otherwise guesses whether its text is markup; an application's name must appear as
    // it is written.
    question_->setTextFormat(Qt::PlainText);
    question_->setMinimumWidth(0);
    // The question is fitted to the label's width, so its text must not influence that width in
    // turn. Ignored makes the layout disregard the text's own width and give the label what the
    // buttons leave.
    question_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Made again for each width the question gets.
    question_->installEventFilter(this);
    confirmation->addWidget(question_, 1);
    confirmation->addSpacing(6);
    cancelButton_->setText(QStringLiteral("Cancel"));
    confirmation->addWidget(cancelButton_);
    confirmation->addWidget(confirmButton_);

    connect(relaunchButton_, &QToolButton::clicked, this, [this] { confirm(Action::relaunch); });
    connect(quitButton_, &QToolButton::clicked, this, [this] { confirm(Action::quit); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { confirm(std::nullopt); });
    connect(confirmButton_, &QPushButton::clicked, this, [this] {
        // Copied first, because the next call clears confirming_ and returns the row to its normal
        // pane.
        const std::optional<Action> action = confirming_;
        confirm(std::nullopt);
        // The row may be replaced by what the call starts: call a copy.
        const auto call = action == Action::relaunch ? content_.relaunch : content_.quit;
        if (action && call) call();
    });
    // Sets the first visibilities: with no pending action and no hover, the confirmation, the
    // spinner and both action buttons start hidden.
    refresh();
}

void AppRow::setContent(Content content, Date now, const DateTimeText& formats) {
    // Everything below reads content_, since the argument has been moved from.
    content_ = std::move(content);
    const MemoryRow& row = content_.row;
    const QString label = MemoryTexts::rowLabel(row);
    title_->setText(label);
    subtitle_->setText(MemoryTexts::rowSubtitle(row, now));
    ConverterStyle::useSecondaryText(*subtitle_);
    // The badge's text and tooltip are set only when there is an idle date; without one the badge
    // is hidden and its old text does not matter.
    idleBadge_->setVisible(row.idleSince.has_value());
    if (row.idleSince) {
        idleBadge_->setText(MemoryTexts::idleText(*row.idleSince, now));
        idleBadge_->setToolTip(MemoryTexts::idleTooltip(*row.idleSince, row.usage.startedAt, now, formats));
    }
    memory_->setText(MemoryTexts::memoryText(row.usage.outOfRAM));
    ConverterStyle::useSecondaryText(*memory_);
    // The pixmap is asked for in device pixels: at a ratio of 2, an icon of 20 is requested with
    // 40 pixels a side and still covers 20 in the layout.
    const qreal dpr = devicePixelRatioF();
    if (!content_.icon.isNull()) {
        icon_->setPixmap(content_.icon.pixmap(QSize(iconSize, iconSize), dpr));
    } else {
        icon_->setPixmap(SymbolIcons::tinted("terminal", 11, PanelStyle::secondary(palette()), dpr));
    }
    const QColor symbols = PanelStyle::secondary(palette());
    relaunchButton_->setIcon(SymbolIcons::inked("arrow.clockwise", 13, symbols));
    relaunchButton_->setToolTip(QStringLiteral("Relaunch ") + label + QStringLiteral(" to give back its memory"));
    quitButton_->setIcon(SymbolIcons::inked("xmark", 13, symbols));
    quitButton_->setToolTip(MemoryTexts::quitVerb(row) + QLatin1Char(' ') + label);
    refresh();
}

// The one place where confirming_ changes. An action opens the question, or replaces the one open;
// an empty value closes it.
void AppRow::confirm(std::optional<Action> action) {
    confirming_ = action;
    refresh();
}

void AppRow::refresh() {
    const MemoryRow& row = content_.row;
    const bool asking = confirming_.has_value();
    normal_->setVisible(!asking);
    confirmation_->setVisible(asking);
    // Quitting needs an application or a process id, relaunching needs an application. A row with
    // only a process id therefore offers just the quit button, and a row with neither offers none.
    const bool canAct = row.app.has_value() || row.usage.pid.has_value();
    spinner_->setVisible(content_.isRelaunching);
    relaunchButton_->setVisible(!content_.isRelaunching && hovering_ && row.app.has_value());
    quitButton_->setVisible(!content_.isRelaunching && hovering_ && canAct);
    if (asking) {
        const bool relaunch = confirming_ == Action::relaunch;
        // Chosen in the same way as in showQuestion, so that the button and the question use the
        // same verb. Both are set on each refresh, which keeps them in step with new content while
        // the question is open.
        const QString verb = relaunch ? QStringLiteral("Relaunch") : MemoryTexts::quitVerb(row);
        showQuestion();
        confirmButton_->setText(verb);
        const QColor tint = relaunch ? PanelStyle::selectedContent(palette()) : PanelStyle::red;
        // QColor::name() writes the colour as #rrggbb, so QColor(255, 0, 0) would put #ff0000 in
        // place of %1.
        confirmButton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                     " border-radius: 5px; padding: 3px 10px; }")
                                          .arg(tint.name()));
    }
    update();
}

void AppRow::showQuestion() {
    // The label can also be resized while nothing is being asked, and then there is no verb to
    // build a question from.
    if (!confirming_) return;
    const MemoryRow& row = content_.row;
    const QString verb = confirming_ == Action::relaunch ? QStringLiteral("Relaunch") : MemoryTexts::quitVerb(row);
    question_->setText(MemoryTexts::question(verb, MemoryTexts::rowLabel(row), question_->fontMetrics(), question_->width()));
}

bool AppRow::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: the base class's answer is passed on, so the label still handles
    // its own resize.
    if (watched == question_ && event->type() == QEvent::Resize) showQuestion();
    return QWidget::eventFilter(watched, event);
}

void AppRow::enterEvent(QEnterEvent* event) {
    // The flag must change before refresh, which reads it to show the action buttons.
    hovering_ = true;
    refresh();
    QWidget::enterEvent(event);
}

void AppRow::leaveEvent(QEvent* event) {
    hovering_ = false;
    refresh();
    QWidget::leaveEvent(event);
}

void AppRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A pending question wins over the hover, so the row keeps its stronger tint even after the
    // pointer has left.
    if (confirming_) {
        painter.fillRect(rect(), PanelStyle::withAlpha(PanelStyle::selectedContent(palette()), 0.1));
    } else if (hovering_) {
        painter.fillRect(rect(), PanelStyle::withAlpha(PanelStyle::primary(palette()), 0.06));
    }
}

} // namespace ostrel
