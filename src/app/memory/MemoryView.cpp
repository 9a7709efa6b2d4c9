/*
 * Builds the panel from top to bottom (converter, pressure and swap summary, row list, cache
 * button, command rows) and keeps it in step with the memory model and the preferences. The
 * constructor creates the widgets once; after that, signals and the preferences observer call the
 * show methods, which read the current values anew instead of receiving them. User actions go the
 * other way, to the model, the preferences, the converter or the host, and their results come back
 * through those same signals. Only the row widgets come and go, reused by row id from one pass to
 * the next.
 */
#include "memory/MemoryView.h"

#include "converter/ConverterModel.h"
#include "converter/ConverterStyle.h"
#include "converter/ConverterView.h"
#include "keys/KeyText.h"
#include "memory/AppRow.h"
#include "memory/CommandRow.h"
#include "memory/MemoryBadges.h"
#include "memory/MemoryModel.h"
#include "memory/MemoryTexts.h"
#include "memory/Spinner.h"
#include "panel/PanelStyle.h"
#include "panel/preview/IconCache.h"
#include "settings/Preferences.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <filesystem>

namespace ostrel {
namespace {

// A hairline across the panel.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The colour is taken from the palette at each paint, so the line follows a change of
        // palette.
        QPainter(this).fillRect(rect(), PanelStyle::withAlpha(PanelStyle::primary(palette()), 0.12));
    }
};

QLabel* label(const QString& text, const QFont& font, const char* name, QWidget* parent) {
    auto* result = new QLabel(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    // Plain text keeps Qt from guessing at rich text, so a "<" in a label is shown as it is.
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    return result;
}

// The application's icon: the running application's, else the installed one's that the usage's
// desktop file names; null for a process of its own.
QIcon rowIcon(const MemoryRow& row, IconCache& icons) {
    std::optional<std::string> id;
    if (row.app) {
        id = row.app->bundle.id;
    } else if (row.usage.isAppBundle) {
        // An application that is not running is known by its key, read as a path: one ending in
        // "org.example.App.desktop" gives "org.example.App". Only the last extension is cut, so
        // the dots inside the name survive.
        id = std::filesystem::path(row.usage.key).stem().string();
    }
    // For a process of its own the id is still empty here, and the lookup is made all the same.
    if (const auto icon = icons.app(id)) return *icon;
    return {};
}

} // namespace

// The model, the converter, the preferences and the icon cache are kept as references, so they
// must live as long as the view uses them. The widgets have to exist before the show methods run,
// as these write to them without checking for null.
MemoryView::MemoryView(MemoryModel& model, ConverterModel& converter, Preferences& preferences, IconCache& icons,
                       MemoryViewHost host, QWidget* parent)
    : QWidget(parent), model_(model), converter_(converter), preferences_(preferences), icons_(icons),
      host_(std::move(host)), converterView_(new ConverterView(converter, preferences, this)) {
    setObjectName(QStringLiteral("memoryView"));
    setFixedWidth(panelWidth);
    // The whole panel takes drops, not just the converter's part; the drag handlers at the end
    // pass them on to the converter.
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(converterView_);
    column->addWidget(new Divider(this));
    column->addWidget(makeSummary());
    column->addWidget(new Divider(this));

    // The list: a spinner until the first pass, then the header and the rows; without swap, where
    // nothing can be out of RAM, a line that says so.
    list_ = new QWidget(this);
    list_->setObjectName(QStringLiteral("appList"));
    auto* pages = new QVBoxLayout(list_);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    waitingPage_ = new QWidget(list_);
    auto* waitingPage = waitingPage_;
    waitingPage->setObjectName(QStringLiteral("rowsWaiting"));
    auto* waitingLine = new QHBoxLayout(waitingPage);
    waitingLine->setContentsMargins(0, 6, 0, 6);
    waiting_ = new Spinner(Spinner::small, waitingPage);
    waiting_->setObjectName(QStringLiteral("rowsSpinner"));
    waitingLine->addStretch(1);
    waitingLine->addWidget(waiting_);
    waitingLine->addStretch(1);
    // The 12 makes up for the line's margins of 6 above and below, which leaves waitingHeight for
    // the spinner.
    waitingPage->setFixedHeight(waitingHeight + 12);
    rowsPage_ = new QWidget(list_);
    auto* rowsPage = rowsPage_;
    rowsLayout_ = new QVBoxLayout(rowsPage);
    rowsLayout_->setContentsMargins(0, 6, 0, 6);
    rowsLayout_->setSpacing(0);
    auto* header = new QWidget(rowsPage);
    header->setObjectName(QStringLiteral("listHeader"));
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(16, 4, 16, 4);
    const QFont headerFont = ConverterStyle::font(10.5, QFont::Medium);
    auto* holding = label(QStringLiteral("Holding memory it isn't using"), headerFont, "holdingHeader", header);
    auto* outOfRAM = label(QStringLiteral("Out of RAM"), headerFont, "outOfRAMHeader", header);
    outOfRAM->setToolTip(QStringLiteral(
        "Memory your desktop moved out of RAM, compressed or into swap, because the app was not using it."));
    ConverterStyle::useSecondaryText(*holding);
    ConverterStyle::useSecondaryText(*outOfRAM);
    headerLine->addWidget(holding);
    headerLine->addStretch(1);
    headerLine->addWidget(outOfRAM);
    rowsLayout_->addWidget(header);
    // The header stays at index 0 and this stretch stays last, which holds the rows at the top.
    // showRows and appRows rely on this order.
    rowsLayout_->addStretch(1);
    noSwapPage_ = new QWidget(list_);
    noSwapPage_->setObjectName(QStringLiteral("noSwap"));
    auto* noSwapLine = new QHBoxLayout(noSwapPage_);
    noSwapLine->setContentsMargins(16, 18, 16, 18);
    auto* noSwap = label(QStringLiteral("Nothing is out of RAM: this computer has no swap."), PanelStyle::font(12),
                         "noSwapText", noSwapPage_);
    noSwap->setWordWrap(true);
    noSwap->setAlignment(Qt::AlignCenter);
    ConverterStyle::useSecondaryText(*noSwap);
    noSwapLine->addWidget(noSwap);
    // All three pages sit in one layout, and showListPage leaves just one of them visible, so the
    // list takes the height of that page.
    pages->addWidget(waitingPage);
    pages->addWidget(rowsPage);
    pages->addWidget(noSwapPage_);
    column->addWidget(list_);

    // The button that frees cached memory.
    auto* freeCacheArea = new QWidget(this);
    auto* freeCacheLine = new QHBoxLayout(freeCacheArea);
    freeCacheLine->setContentsMargins(16, 0, 16, 12);
    freeCache_ = new QPushButton(freeCacheArea);
    freeCache_->setObjectName(QStringLiteral("freeCacheButton"));
    freeCache_->setToolTip(QStringLiteral(
        "Drops cached files from memory (the kernel's page cache). Asks for an administrator's password."));
    freeCache_->setMinimumHeight(28);
    // The button has no text of its own: a layout inside it holds the spinner and the label,
    // centred between two stretches, so that the two can stand side by side.
    auto* buttonLine = new QHBoxLayout(freeCache_);
    buttonLine->setContentsMargins(8, 0, 8, 0);
    buttonLine->setSpacing(6);
    freeCacheSpinner_ = new Spinner(Spinner::mini, freeCache_);
    freeCacheText_ = label({}, PanelStyle::font(13), "freeCacheText", freeCache_);
    // Clicks on the label or the spinner must reach the button under them.
    freeCacheText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    freeCacheSpinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttonLine->addStretch(1);
    buttonLine->addWidget(freeCacheSpinner_);
    buttonLine->addWidget(freeCacheText_);
    buttonLine->addStretch(1);
    freeCacheLine->addWidget(freeCache_);
    column->addWidget(freeCacheArea);
    connect(freeCache_, &QPushButton::clicked, this, [this] { model_.freeCachedMemory(); });

    column->addWidget(new Divider(this));
    column->addWidget(makeCommands());

    connect(&model_, &MemoryModel::pressureChanged, this, &MemoryView::showSummary);
    connect(&model_, &MemoryModel::swapChanged, this, &MemoryView::showSummary);
    // A swap change is connected twice, because the total also decides which list page is shown:
    // when it goes from 0 to some size, the "no swap" line has to give way.
    connect(&model_, &MemoryModel::swapChanged, this, &MemoryView::showListPage);
    connect(&model_, &MemoryModel::rowsChanged, this, &MemoryView::showRows);
    // Whether a row is relaunching is part of its content but arrives without a new pass, so the
    // rows are filled again for it.
    connect(&model_, &MemoryModel::relaunchingChanged, this, &MemoryView::showRows);
    connect(&model_, &MemoryModel::isFreeingCacheChanged, this, &MemoryView::showFreeCache);
    preferencesWatch_ = preferences_.observe([this](Preferences::Setting setting) {
        using Setting = Preferences::Setting;
        // Only these settings show in the command rows: the open method and the shortcut in the
        // history hint, the paused state in the pause row's title.
        if (setting == Setting::openMethod || setting == Setting::shortcut || setting == Setting::isPaused) {
            showCommands();
        }
    });
    // The signals tell only of later changes, so each part is filled once here from the values the
    // model and the preferences already hold.
    showSummary();
    showRows();
    showFreeCache();
    showCommands();
}

MemoryView::~MemoryView() = default;

// Creates the summary and stores the badge, the swap text and the swap bar in the fields that
// showSummary fills; until then the text is empty.
QWidget* MemoryView::makeSummary() {
    auto* summary = new QWidget(this);
    summary->setObjectName(QStringLiteral("summary"));
    auto* column = new QVBoxLayout(summary);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(10);
    auto* titleLine = new QHBoxLayout;
    titleLine->addWidget(label(QStringLiteral("Memory"), PanelStyle::font(13, QFont::DemiBold), "memoryTitle", summary));
    titleLine->addStretch(1);
    pressureBadge_ = new PressureBadge(summary);
    titleLine->addWidget(pressureBadge_);
    column->addLayout(titleLine);
    auto* swap = new QVBoxLayout;
    swap->setSpacing(5);
    auto* swapLine = new QHBoxLayout;
    swapLine->addWidget(label(QStringLiteral("Swap used"), PanelStyle::font(12), "swapTitle", summary));
    swapLine->addStretch(1);
    // Digits of equal width keep the text from shifting as the numbers change.
    swapText_ = label({}, PanelStyle::monospacedDigitsFont(12), "swapText", summary);
    swapLine->addWidget(swapText_);
    swap->addLayout(swapLine);
    swapBar_ = new SwapBar(summary);
    swap->addWidget(swapBar_);
    column->addLayout(swap);
    auto* explanation = label(QStringLiteral("Swap fills up with memory that apps hold but are not using. Quit or "
                                             "relaunch the ones at the top to get it back."),
                              PanelStyle::font(11), "swapExplanation", summary);
    explanation->setWordWrap(true);
    ConverterStyle::useSecondaryText(*explanation);
    column->addWidget(explanation);
    return summary;
}

// Builds the command rows. The history row's hint and the pause row's title are left empty here,
// because they depend on the preferences and are set by showCommands.
QWidget* MemoryView::makeCommands() {
    auto* commands = new QWidget(this);
    auto* column = new QVBoxLayout(commands);
    column->setContentsMargins(0, 5, 0, 5);
    column->setSpacing(0);
    historyRow_ = new CommandRow(QStringLiteral("Clipboard History"), {}, commands);
    historyRow_->setObjectName(QStringLiteral("historyRow"));
    pauseRow_ = new CommandRow({}, {}, commands);
    pauseRow_->setObjectName(QStringLiteral("pauseRow"));
    auto* settingsRow = new CommandRow(QStringLiteral("Settings\u2026"),
                                       QString::fromStdString(KeyText::combo(KeyModifiers::command(), ",")), commands);
    settingsRow->setObjectName(QStringLiteral("settingsRow"));
    auto* quitRow = new CommandRow(QStringLiteral("Quit Ostrel"), {}, commands);
    quitRow->setObjectName(QStringLiteral("quitRow"));
    for (CommandRow* row : {historyRow_, pauseRow_, settingsRow, quitRow}) column->addWidget(row);
    // Each calls what the host holds at that moment.
    connect(historyRow_, &CommandRow::clicked, this, [this] { host_.showHistory(); });
    // Only the preference is flipped here; the row's title follows through the preferences
    // observer, as it does when the setting is changed elsewhere.
    connect(pauseRow_, &CommandRow::clicked, this, [this] { preferences_.setPaused(!preferences_.isPaused()); });
    connect(settingsRow, &CommandRow::clicked, this, [this] { host_.showSettings(); });
    // The keys the settings row shows do what a click on it does, wherever the panel's focus is.
    auto* settingsKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    settingsKeys->setContext(Qt::WindowShortcut);
    connect(settingsKeys, &QShortcut::activated, this, [this] { host_.showSettings(); });
    connect(quitRow, &CommandRow::clicked, this, [this] { host_.quitApplication(); });
    return commands;
}

void MemoryView::showSummary() {
    pressureBadge_->setPressure(model_.pressure());
    swapText_->setText(MemoryTexts::swapText(model_.swap()));
    // The bar takes the pressure along with the amounts, which is why a change of pressure alone
    // also runs this method.
    swapBar_->setValues(model_.swap().used, model_.swap().total, model_.pressure());
}

// Chooses the page from two facts. A swap total of 0 wins even when there are rows; with swap, an
// empty list shows the spinner and anything else the rows. As stopSampling empties the rows, the
// spinner is also what a newly opened panel starts with.
void MemoryView::showListPage() {
    const bool noSwap = model_.swap().total == 0;
    const bool empty = model_.rows().empty();
    noSwapPage_->setVisible(noSwap);
    waitingPage_->setVisible(!noSwap && empty);
    rowsPage_->setVisible(!noSwap && !empty);
}

// Matches the model's rows to widgets by id. If the list was A, B and is now B, C, the widget of B
// is kept and moved to the top, C gets a new one, and A, left over in rows_, is removed at the
// end. Keeping the widget of B preserves state such as its hover and an open confirmation.
void MemoryView::showRows() {
    const auto& rows = model_.rows();
    showListPage();
    // The time and the formats are read once, so that every row of this update measures its age
    // from the same moment.
    const Date now = host_.now();
    const DateTimeText formats = host_.formats();
    std::map<std::string, AppRow*> kept;
    for (const MemoryRow& row : rows) {
        AppRow* widget = nullptr;
        // extract takes the entry out of rows_, so whatever is still there after the loop belongs
        // to rows that left the list.
        if (auto found = rows_.extract(row.id())) {
            widget = found.mapped();
        } else {
            widget = new AppRow(rowsPage_);
        }
        // Both actions start out doing nothing. A single process gets only the quit action, and a
        // row with neither an application nor a process id keeps both empty ones.
        AppRow::Content content{row, false, rowIcon(row, icons_), [] {}, [] {}};
        // The actions stay with the row widget and run at a later click, so they check then
        // whether the model still exists.
        QPointer<MemoryModel> model(&model_);
        if (row.app) {
            // The action needs a copy of its own: `row` refers to an element of the model's list,
            // which later passes replace.
            const RunningApplication app = *row.app;
            // The model marks a relaunch by this same process id, so both sides must go on using
            // processIdentifier().
            content.isRelaunching = model_.relaunching().contains(app.processIdentifier());
            content.relaunch = [model, app] {
                if (model) model->relaunch(app);
            };
            content.quit = [model, app] {
                if (model) model->quit(app);
            };
        } else if (row.usage.pid) {
            // The start time goes along with the id, because the system may give the id to another
            // process before the click.
            const ProcessID process{*row.usage.pid, row.usage.startedAt};
            content.quit = [model, process] {
                if (model) model->stop(process);
            };
        }
        // Kept widgets get new content too, since memory, age and idle state can differ at each
        // pass.
        widget->setContent(std::move(content), now, formats);
        // In the list's order, after the header.
        rowsLayout_->removeWidget(widget);
        // kept.size() counts the rows already placed, and the 1 skips the header: the first row
        // goes to index 1, the second to 2. Rows about to be removed are pushed further down
        // meanwhile.
        rowsLayout_->insertWidget(static_cast<int>(kept.size()) + 1, widget);
        // A widget created under a parent that is already shown starts out hidden.
        widget->setVisible(true);
        kept.emplace(row.id(), widget);
    }
    // Rows that left the list go, with their hover and confirmation.
    for (auto& [id, widget] : rows_) {
        rowsLayout_->removeWidget(widget);
        widget->hide();
        // Hiding takes effect at once, while deletion waits for the event loop, so that code of
        // the row still on the call stack does not lose its object.
        widget->deleteLater();
    }
    rows_ = std::move(kept);
}

// The order is read from the layout, because rows_ is a map sorted by id and does not know the
// order on screen.
std::vector<AppRow*> MemoryView::appRows() const {
    std::vector<AppRow*> result;
    for (int index = 1; index < rowsLayout_->count(); ++index) {
        // The stretch at the end has no widget; the cast then gives null and the item is skipped.
        if (auto* row = qobject_cast<AppRow*>(rowsLayout_->itemAt(index)->widget())) result.push_back(row);
    }
    return result;
}

void MemoryView::showFreeCache() {
    const bool freeing = model_.isFreeingCache();
    freeCacheSpinner_->setVisible(freeing);
    freeCacheText_->setText(freeing ? QStringLiteral("Freeing Cached Memory\u2026") : QStringLiteral("Free Cached Memory\u2026"));
    // The button's own text is empty, so a screen reader needs the name set here, again after each
    // change of the label.
    freeCache_->setAccessibleName(freeCacheText_->text());
    // The button is off while a purge runs, when the model would ignore another request anyway.
    freeCache_->setEnabled(!freeing);
}

void MemoryView::showCommands() {
    historyRow_->setHint(MemoryTexts::historyHint(preferences_));
    pauseRow_->setTitle(preferences_.isPaused() ? QStringLiteral("Resume History") : QStringLiteral("Pause History"));
}

void MemoryView::dragEnterEvent(QDragEnterEvent* event) {
    // A drag without URLs is not accepted, so its drop does not come here and the converter shows
    // no target.
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    converter_.setDropTargeted(true);
}

void MemoryView::dragLeaveEvent(QDragLeaveEvent*) { converter_.setDropTargeted(false); }

void MemoryView::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the target mark has to be taken back here as well.
    converter_.setDropTargeted(false);
    const QList<QUrl> urls = event->mimeData()->urls();
    converter_.countDragEntered();
    converter_.pick(urls);
    // The converter is given the list even when it is empty; this test only decides what the
    // drag's source is told.
    if (urls.isEmpty()) {
        event->ignore();
    } else {
        event->acceptProposedAction();
    }
}

} // namespace ostrel
