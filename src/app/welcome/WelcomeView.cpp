/*
 * Builds the welcome window's content once, then changes only its texts, its colours and what is
 * visible. The constructor stacks the header, the rows and the footer, and gathers in symbolMarks_
 * and secondaryLabels_ the labels that paint recolours. refresh reads the step from the model and
 * the choices from the preferences, after the model's signal or a change of one of three settings;
 * paint runs after it and on a new palette. Both need the labels and buttons in place, so they are
 * first called at the constructor's end. Clicks go out through the actions; the view never moves
 * the step itself.
 */
#include "welcome/WelcomeView.h"

#include "panel/PanelStyle.h"
#include "panel/SymbolIcons.h"
#include "welcome/WelcomeTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QShortcut>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace ostrel {
namespace {

using Step = WelcomeFlow::Step;

constexpr int markWidth = 56;
constexpr int rowSpacing = 16;
// Where the texts of the rows begin: 56 + 16 = 72. The divider and the state line are indented by
// it to line up with them.
constexpr int textColumn = markWidth + rowSpacing;

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    // QLabel would otherwise guess from the text whether it is rich text, and could read part of
    // it as tags.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

QLabel* wrapped(QLabel* label) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    return label;
}

void run(const std::function<void()>& action) {
    // An action left empty makes its button do nothing; calling an empty std::function would
    // throw.
    if (action) action();
}

} // namespace

WelcomeView::WelcomeView(WelcomeModel& model, Preferences& preferences, QIcon icon, QIcon trayIcon, Actions actions,
                         QWidget* parent)
    : QWidget(parent), model_(model), preferences_(preferences), trayIcon_(std::move(trayIcon)),
      actions_(std::move(actions)) {
    setObjectName(QStringLiteral("welcomeView"));
    // Less the side margins of 28, this leaves 464 for a row and 392 for its texts beside the
    // mark.
    setFixedWidth(520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 8, 28, 24);
    layout->setSpacing(0);
    layout->addWidget(header(icon));

    auto* tools = new QVBoxLayout;
    tools->setContentsMargins(0, 24, 0, 0);
    tools->setSpacing(14);
    // Gets its picture in paint, but stays out of symbolMarks_, as the tray icon is shown
    // untinted.
    trayMark_ = new QLabel(this);
    tools->addWidget(row(QStringLiteral("Find it in the tray"), secondaryLabel(text(WelcomeTexts::trayDetail())), trayMark_));
    historyText_ = secondaryLabel({});
    tools->addWidget(row(QStringLiteral("Clipboard history"), historyText_, symbolMark("clipboard")));
    tools->addWidget(row(QStringLiteral("Memory check"), secondaryLabel(text(WelcomeTexts::memoryDetail())),
                         symbolMark("memorychip")));
    tools->addWidget(row(QStringLiteral("File converter"), secondaryLabel(text(WelcomeTexts::converterDetail())),
                         symbolMark("arrow.down.document")));
    layout->addLayout(tools);

    divider_ = new QWidget(this);
    divider_->setFixedHeight(1);
    // The line is this widget's own background, which paint colours through the Window role.
    divider_->setAutoFillBackground(true);
    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(textColumn, 20, 0, 20);
    dividerRow->addWidget(divider_);
    layout->addLayout(dividerRow);

    auto* access = new QWidget(this);
    auto* accessLayout = new QVBoxLayout(access);
    accessLayout->setContentsMargins(0, 0, 0, 0);
    accessLayout->setSpacing(0);
    // Not a secondary label, so paint leaves its colour alone.
    accessText_ = wrapped(plainLabel({}, PanelStyle::font(13), access));
    accessLayout->addWidget(accessText_);
    watchesText_ = secondaryLabel({});
    watchesText_->setContentsMargins(0, 6, 0, 0);
    accessLayout->addWidget(watchesText_);
    layout->addWidget(row(QStringLiteral("One permission: input access"), access, symbolMark("accessibility")));

    layout->addWidget(footer());
    connect(&model_, &WelcomeModel::changed, this, &WelcomeView::refresh);
    // The texts speak of how the history opens and whether pasting is on: they follow the settings.
    preferencesWatch_ = preferences_.observe([this](Preferences::Setting setting) {
        using Setting = Preferences::Setting;
        if (setting == Setting::openMethod || setting == Setting::shortcut || setting == Setting::pasteDirectly) refresh();
    });
    // Whichever control has the focus, Return is the last button (Escape closes the window).
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The button is looked up at each key press, as it changes with the step. click() emits
        // clicked as the mouse does, so both lead to the same action.
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, [this] { defaultButton()->click(); });
    }
    paint();
    // shown_ is still empty, so this first call fills in the texts whatever the step.
    refresh();
}

QWidget* WelcomeView::header(const QIcon& icon) {
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    // The same 16 and 56 as in the rows, so the title starts above their texts.
    layout->setSpacing(16);
    auto* image = new QLabel(header);
    // Asked for at the screen's pixel ratio, 112 pixels across at a ratio of 2; the scaling below
    // fits the square even if the icon yields another size.
    image->setPixmap(icon.pixmap(QSize(56, 56), devicePixelRatioF()));
    image->setFixedSize(56, 56);
    image->setScaledContents(true);
    layout->addWidget(image, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(plainLabel(QStringLiteral("Welcome to Ostrel"), PanelStyle::font(22, QFont::Bold), header));
    titles->addWidget(secondaryLabel(QStringLiteral("Three small tools that live in your tray.")));
    layout->addLayout(titles, 1);
    return header;
}

QWidget* WelcomeView::row(const QString& title, QWidget* text, QLabel* mark) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowSpacing);
    // The mark and the text arrive as children of the view; the row takes them over, so they move
    // and are deleted with it.
    mark->setParent(row);
    mark->setFixedSize(markWidth, 34);
    mark->setAlignment(Qt::AlignCenter);
    layout->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(title, PanelStyle::font(13, QFont::DemiBold), row));
    text->setParent(row);
    texts->addWidget(text);
    // A row taller than its texts keeps them together at the top.
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    return row;
}

QLabel* WelcomeView::symbolMark(const char* symbol) {
    auto* mark = new QLabel(this);
    // Remembered with its symbol, as paint has to draw the picture again when the colours change.
    symbolMarks_.emplace_back(mark, symbol);
    return mark;
}

QLabel* WelcomeView::secondaryLabel(const QString& text) {
    QLabel* label = wrapped(plainLabel(text, PanelStyle::font(13), this));
    secondaryLabels_.push_back(label);
    return label;
}

QWidget* WelcomeView::footer() {
    auto* footer = new QWidget(this);
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 20, 0, 0);
    layout->setSpacing(14);

    auto* state = new QHBoxLayout;
    state->setContentsMargins(textColumn, 0, 0, 0);
    state->setSpacing(8);
    stateSymbol_ = new QLabel(footer);
    spinner_ = new QProgressBar(footer);
    // A minimum and maximum of 0 make it a busy indicator, as the wait has no measurable progress.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(32, 10);
    // One line where it fits; a longer one wraps rather than being cut.
    stateText_ = wrapped(plainLabel({}, PanelStyle::font(12), footer));
    stateText_->setMinimumHeight(16);
    state->addWidget(stateSymbol_);
    state->addWidget(spinner_);
    state->addWidget(stateText_, 1);
    layout->addLayout(state);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    notNow_ = new QPushButton(QStringLiteral("Not Now"), footer);
    allow_ = new QPushButton(QStringLiteral("Allow Input Access\u2026"), footer);
    openSettings_ = new QPushButton(QStringLiteral("Open Settings"), footer);
    done_ = new QPushButton(QStringLiteral("Done"), footer);
    // All four are made here; refresh shows Not Now and Allow while explaining, Not Now and Open
    // Settings while waiting, and Done alone once granted.
    for (QPushButton* button : {notNow_, allow_, openSettings_, done_}) {
        button->setFont(PanelStyle::font(13));
        button->setMinimumHeight(28);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(notNow_, &QPushButton::clicked, this, [this] { run(actions_.close); });
    connect(done_, &QPushButton::clicked, this, [this] { run(actions_.close); });
    connect(allow_, &QPushButton::clicked, this, [this] { run(actions_.allow); });
    connect(openSettings_, &QPushButton::clicked, this, [this] { run(actions_.openSystemSettings); });
    return footer;
}

QPushButton* WelcomeView::defaultButton() const {
    switch (model_.flow().step()) {
    case Step::explaining: return allow_;
    case Step::waiting: return openSettings_;
    case Step::granted: return done_;
    }
    // Reached only for a value outside the cases above; with no default label, the compiler can
    // warn when a new step has no case.
    return done_;
}

void WelcomeView::refresh() {
    const Step step = model_.flow().step();
    const WelcomeChoices choices = WelcomeChoices::of(preferences_);
    // The model signals after each update, even one that changed nothing; the same step and
    // choices need no new texts.
    if (shown_ && shown_->first == step && shown_->second == choices) return;
    shown_ = {step, choices};
    const bool granted = step == Step::granted;
    historyText_->setText(text(WelcomeTexts::historyDetail(choices, granted)));
    accessText_->setText(text(WelcomeTexts::accessText(step, choices)));
    watchesText_->setText(text(WelcomeTexts::watchesText(choices)));
    stateText_->setText(text(WelcomeTexts::stateText(step, choices)));
    stateSymbol_->setVisible(granted);
    spinner_->setVisible(step == Step::waiting);
    notNow_->setVisible(!granted);
    allow_->setVisible(step == Step::explaining);
    openSettings_->setVisible(step == Step::waiting);
    done_->setVisible(granted);
    for (QPushButton* button : {allow_, openSettings_, done_}) button->setDefault(button == defaultButton());
    // The state line's colour depends on the step, so a new step needs recolouring too.
    paint();
}

void WelcomeView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Pixmaps hold the colours they were drawn with, so a new palette needs them drawn again.
    // paint sets palettes on child widgets only, so it does not bring this event back to the view.
    if (event->type() == QEvent::PaletteChange) paint();
}

void WelcomeView::paint() {
    const QPalette& colours = palette();
    const QColor background = colours.color(QPalette::Window);
    const QColor accent = PanelStyle::legible(colours.color(QPalette::Highlight), background, PanelStyle::symbolTarget);
    const qreal dpr = devicePixelRatioF();
    for (const auto& [mark, symbol] : symbolMarks_) mark->setPixmap(SymbolIcons::tinted(symbol, 22, accent, dpr));
    trayMark_->setPixmap(trayIcon_.pixmap(QSize(24, 24), dpr));
    const QColor secondary = PanelStyle::secondary(colours);
    const bool granted = model_.flow().step() == Step::granted;
    for (QLabel* label : secondaryLabels_) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, secondary);
        label->setPalette(p);
    }
    // Kept out of secondaryLabels_, as its colour changes with the step: primary once granted,
    // secondary before.
    QPalette state = stateText_->palette();
    state.setColor(QPalette::WindowText, granted ? PanelStyle::primary(colours) : secondary);
    stateText_->setPalette(state);
    QPalette line = divider_->palette();
    line.setColor(QPalette::Window, PanelStyle::over(PanelStyle::withAlpha(PanelStyle::primary(colours), 0.15), background));
    divider_->setPalette(line);
    const QColor green = PanelStyle::legible(PanelStyle::green, background, PanelStyle::symbolTarget);
    // Drawn whatever the step, even while the label is hidden; refresh alone decides whether it
    // shows.
    stateSymbol_->setPixmap(SymbolIcons::tinted("checkmark.circle.fill", 14, green, dpr));
}

} // namespace ostrel
