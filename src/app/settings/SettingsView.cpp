/*
 * Builds the settings form and ties its controls to the preferences, the login item and the
 * application's status. The constructor makes the sections first, then connects the controls, then
 * starts observing and calls refresh for the first values. A user's change goes straight into the
 * preferences; their observer calls refresh, which writes the stored state back into the controls
 * and decides which rows show. The login toggle stands apart: it is read once and then handled by
 * loginChanged. Clearing the history goes through a confirmation box.
 */
#include "settings/SettingsView.h"

#include "panel/PanelStyle.h"
#include "panel/preview/PreviewStyle.h"
#include "settings/FormSection.h"
#include "settings/FormToggle.h"
#include "settings/PermissionRow.h"
#include "settings/SettingsRules.h"
#include "settings/ShortcutRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {
namespace {

constexpr int formWidth = 480;

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

QCheckBox* toggle(QWidget* parent) { return new FormToggle(parent); }

// The actions in the services may be empty; calling an empty std::function would throw.
void call(const std::function<void()>& action) {
    if (action) action();
}

} // namespace

SettingsView::SettingsView(SettingsServices services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    setFixedWidth(formWidth);
    // The order of these calls is the order of the sections on screen. They also create the
    // controls that the connections below use, so they have to come first.
    buildGeneral();
    buildHistory();
    buildConverter();
    buildPrivacy();
    buildWelcome();

    // The lambdas capture the preferences object itself, which has to outlive this view.
    Preferences& preferences = services_.preferences;
    // A combo box emits activated only when the user picks an entry, not when refresh sets the
    // index. Index 1 is the shortcut, matching the order in which buildGeneral adds the entries.
    connect(openMethod_, &QComboBox::activated, this, [&preferences](int index) {
        preferences.setOpenMethod(index == 1 ? OpenMethod::shortcut : OpenMethod::tripleCommand);
    });
    // Unlike activated, toggled is also emitted when code changes the box, which is why refresh
    // blocks signals around its setChecked calls.
    connect(pasteDirectly_, &QCheckBox::toggled, this, [&preferences](bool on) { preferences.setPasteDirectly(on); });
    {
        // Read once, when the window is first made; from then on it follows the toggle and the
        // answers to its requests. Showing the first value asks for nothing.
        const QSignalBlocker quiet(login_);
        login_->setChecked(services_.loginItem.isEnabled());
    }
    connect(login_, &QCheckBox::toggled, this, &SettingsView::loginChanged);
    connect(retention_, &QComboBox::activated, this, [&preferences](int index) {
        // The index is a position in retentionChoices, since buildHistory adds one entry per
        // choice in that order; at() throws if the two ever fall out of step.
        preferences.setRetentionDays(Preferences::retentionChoices.at(static_cast<std::size_t>(index)));
    });
    connect(pause_, &QCheckBox::toggled, this, [&preferences](bool on) { preferences.setPaused(on); });
    connect(clear_, &QPushButton::clicked, this, &SettingsView::confirmClear);
    connect(saveLocation_, &QComboBox::activated, this, [&preferences](int index) {
        preferences.setConverterSaveLocation(index == 1 ? ConverterSaveLocation::folder
                                                        : ConverterSaveLocation::nextToOriginal);
    });
    connect(copyResult_, &QCheckBox::toggled, this, [&preferences](bool on) { preferences.setCopyConversionResult(on); });
    connect(showWelcome_, &QPushButton::clicked, this, [this] { call(services_.showWelcome); });

    // Which setting or field changed is ignored: any change refreshes the whole form.
    preferencesWatch_ = preferences.observe([this](Preferences::Setting) { refresh(); });
    statusWatch_ = services_.status.observe([this](AppStatus::Field) { refresh(); });
    refresh();
    paintSecondaryText();
}

SettingsView::~SettingsView() = default;

QString SettingsView::privacyNote() {
    return QStringLiteral("Copies from password managers and copies marked private are never saved. History stays "
                          "on this computer.");
}

// Creates a section, puts it below those already in the layout and records it. The view is its
// parent and so deletes it.
FormSection* SettingsView::section(const QString& header) {
    auto* section = new FormSection(header, this);
    layout()->addWidget(section);
    sections_.push_back(section);
    return section;
}

void SettingsView::buildGeneral() {
    FormSection* general = section({});
    // The controls are made without a parent; the row they are added to takes them over.
    openMethod_ = new QComboBox;
    openMethod_->addItems({text(SettingsRules::tripleCommandTitle()), QStringLiteral("Keyboard shortcut")});
    general->addRow(QStringLiteral("Open history with"), openMethod_);
    recorder_ = new ShortcutRecorder(services_.preferences, services_.status.shortcutChecker(),
                                     services_.shortcutAvailability, services_.holdHotKey);
    // The returned row is kept so that refresh can hide the label together with its control. The
    // recorder fills the width beside its label.
    shortcutRow_ = general->addRow(QStringLiteral("Shortcut"), recorder_, true);
    pasteDirectly_ = toggle(this);
    general->addRow(QStringLiteral("Paste straight into the app in front"), pasteDirectly_);
    // The text starts empty and is filled in by refresh once something needs access. The service
    // is looked up at the click, not when the row is built.
    accessPermission_ = new PermissionRow({}, QStringLiteral("Allow\u2026"), [this] { call(services_.askForAccess); });
    accessRow_ = general->addWideRow(accessPermission_);
    login_ = toggle(this);
    general->addRow(QStringLiteral("Open at login"), login_);
}

void SettingsView::buildHistory() {
    FormSection* history = section(QStringLiteral("History"));
    retention_ = new QComboBox;
    for (const int days : Preferences::retentionChoices) retention_->addItem(text(SettingsRules::retentionTitle(days)));
    history->addRow(QStringLiteral("Keep items for"), retention_);
    pause_ = toggle(this);
    history->addRow(QStringLiteral("Pause history"), pause_);
    saved_ = new QLabel;
    saved_->setTextFormat(Qt::PlainText);
    // Digits of equal width keep the text from shifting as the counts change.
    saved_->setFont(PanelStyle::monospacedDigitsFont(13));
    history->addRow(QStringLiteral("Saved"), saved_);

    // The button has no label beside it, so it gets a wide row of its own, with a stretch that
    // pushes it to the trailing edge.
    auto* clearRow = new QWidget;
    auto* clearLayout = new QHBoxLayout(clearRow);
    clearLayout->setContentsMargins(0, 0, 0, 0);
    clearLayout->addStretch(1);
    clear_ = new QPushButton(QStringLiteral("Clear History\u2026"), clearRow);
    clearLayout->addWidget(clear_);
    history->addWideRow(clearRow);
}

void SettingsView::buildConverter() {
    FormSection* converter = section(QStringLiteral("Converter"));
    saveLocation_ = new QComboBox;
    saveLocation_->addItems({QStringLiteral("Next to the original"), QStringLiteral("In a folder")});
    converter->addRow(QStringLiteral("Save converted files"), saveLocation_);
    // This row watches the preference itself and updates its name and icon; refresh only decides
    // whether the row is shown.
    folder_ = new FolderRow(services_.preferences, services_.icons, services_.chooseFolder);
    folderRow_ = converter->addRow(QStringLiteral("Folder"), folder_);
    copyResult_ = toggle(this);
    converter->addRow(QStringLiteral("Copy the result to the clipboard"), copyResult_);
}

void SettingsView::buildPrivacy() {
    FormSection* privacy = section(QStringLiteral("Privacy"));
    privacyPermission_ = new PermissionRow({}, QStringLiteral("Open Privacy\u2026"), [this] { call(services_.openPrivacySettings); });
    privacyRow_ = privacy->addWideRow(privacyPermission_);
    privacyNote_ = new QLabel(privacyNote());
    privacyNote_->setTextFormat(Qt::PlainText);
    privacyNote_->setWordWrap(true);
    privacyNote_->setFont(PanelStyle::font(12));
    privacy->addWideRow(privacyNote_);
    ignoredApps_ = new IgnoredAppsList(services_.preferences, services_.icons, services_.chooseApplications);
    privacy->addWideRow(ignoredApps_);
}

void SettingsView::buildWelcome() {
    FormSection* welcome = section({});
    showWelcome_ = new QPushButton(QStringLiteral("Show Welcome"));
    welcome->addRow(QStringLiteral("How Ostrel works"), showWelcome_);
}

// Brings the controls, except the login toggle, in line with the stored preferences and the
// current status. Signals are blocked around each value that is set, so that showing a stored
// value is not taken for a user's change and written back.
void SettingsView::refresh() {
    const Preferences& preferences = services_.preferences;
    const AppStatus& status = services_.status;
    {
        const QSignalBlocker quiet(openMethod_);
        openMethod_->setCurrentIndex(preferences.openMethod() == OpenMethod::shortcut ? 1 : 0);
    }
    shortcutRow_->setVisible(SettingsRules::showsShortcutRow(preferences.openMethod()));
    {
        const QSignalBlocker quiet(pasteDirectly_);
        pasteDirectly_->setChecked(preferences.pasteDirectly());
    }
    accessRow_->setVisible(SettingsRules::showsAccessRow(preferences.pasteDirectly(), preferences.openMethod(),
                                                         status.accessibilityGranted()));
    // When nothing needs access, the text stays as it was; the row is hidden in that case anyway,
    // as showsAccessRow then gives false.
    if (const auto needs = SettingsRules::accessText(preferences.pasteDirectly(), preferences.openMethod())) {
        accessPermission_->setText(text(*needs));
    }
    {
        const QSignalBlocker quiet(retention_);
        // A stored number of days that is not among the choices becomes index -1, which leaves the
        // combo box without a current entry instead of showing a wrong one.
        retention_->setCurrentIndex(SettingsRules::retentionIndex(preferences.retentionDays()).value_or(-1));
    }
    {
        const QSignalBlocker quiet(pause_);
        pause_->setChecked(preferences.isPaused());
    }
    saved_->setText(text(SettingsRules::savedText(status.stats())));
    clear_->setEnabled(SettingsRules::canClear(status.stats()));
    {
        const QSignalBlocker quiet(saveLocation_);
        saveLocation_->setCurrentIndex(preferences.converterSaveLocation() == ConverterSaveLocation::folder ? 1 : 0);
    }
    folderRow_->setVisible(SettingsRules::showsFolderRow(preferences.converterSaveLocation()));
    {
        const QSignalBlocker quiet(copyResult_);
        copyResult_->setChecked(preferences.copyConversionResult());
    }
    const auto access = SettingsRules::clipboardAccessText(status.clipboardAccess());
    // One optional drives both steps: without a text the row is hidden, with one it is shown and
    // its text replaced.
    privacyRow_->setVisible(access.has_value());
    if (access) privacyPermission_->setText(text(*access));
}

// Runs for every change of the toggle, by the user or by code. A successful request needs nothing
// more, as the toggle already shows the new state.
void SettingsView::loginChanged(bool enabled) {
    if (services_.loginItem.setEnabled(enabled)) return;
    // The toggle shows the real state again. Showing it is itself a change, which asks for that state
    // in turn; when that fails too, the state read then no longer differs, and it ends there.
    login_->setChecked(services_.loginItem.isEnabled());
}

void SettingsView::confirmClear() {
    // While a confirmation is still held, another click does nothing, so a second box cannot open
    // over the first.
    if (confirmation_) return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Ostrel"),
                                QStringLiteral("Clear all clipboard history?"), QMessageBox::Cancel, this);
    box->setInformativeText(QStringLiteral("This deletes every saved item except pinned ones. It cannot be undone."));
    QPushButton* clear = box->addButton(QStringLiteral("Clear History"), QMessageBox::DestructiveRole);
    // Pressing Enter cancels, so deleting takes a deliberate choice of the other button.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // The answer is told apart by comparing button pointers: only the destructive button clears
    // the history, and Cancel simply closes the box.
    connect(box, &QMessageBox::buttonClicked, this, [this, clear](QAbstractButton* button) {
        if (button == clear) call(services_.clearHistory);
    });
    confirmation_ = box;
    // open() returns at once, so the answer arrives later through the connection above. The box
    // blocks only its own window and deletes itself when closed.
    box->open();
}

void SettingsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The colours set by hand below do not follow a new palette by themselves, so they are worked
    // out again.
    if (event->type() == QEvent::PaletteChange) paintSecondaryText();
}

void SettingsView::paintSecondaryText() {
    const QPalette& colours = palette();
    // The note's own palette is copied and one colour in it replaced. Setting it on the label
    // sends the palette change to the label and not to this view, so changeEvent does not call
    // itself in a loop.
    QPalette note = privacyNote_->palette();
    note.setColor(QPalette::WindowText, FormSection::secondaryText(colours));
    privacyNote_->setPalette(note);
    PreviewStyle::makeDestructive(clear_);
}

} // namespace ostrel
