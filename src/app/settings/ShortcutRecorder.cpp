/*
 * Turns key presses from anywhere in the program into calls on the recording object and shows what
 * comes of them. A click starts or stops recording, and recordingChanged() then installs or
 * removes an application-wide event filter together with the keyboard grab. While the filter is in
 * place, eventFilter() translates presses and hands them to record() or recordUnusable(). The
 * outcome, like an outside change of the stored shortcut, comes back through refresh(), which
 * redraws button and note from the current state. Hiding, deactivation and destruction go through
 * stop(), so that the grab ends with the recording.
 */
#include "settings/ShortcutRecorder.h"

#include "keys/KeyText.h"
#include "panel/PanelStyle.h"
#include "panel/QtKeyTranslation.h"
#include "settings/FormSection.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {
namespace {

// Keys that only modify others: pressing one alone records nothing.
bool isModifierKey(const QKeyEvent& event, std::uint16_t keyCode) {
    switch (event.key()) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock: return true;
    default: return keyCode >= 54 && keyCode <= 63; // the modifier keys' own places
    }
}

// The character a key press types without its modifiers (Shift still counts), if any.
std::optional<QString> characters(const QKeyEvent& event) {
    // Qt key values below 0x01000000 are Unicode code points, and keys such as Escape or F5 start
    // at that value. Reading the key rather than the text matters with Ctrl held: Ctrl+A has the
    // control character 1 as its text, but its key is 65, which gives "A".
    const int key = event.key();
    if (key > 0 && key < 0x01000000 && QChar::isPrint(static_cast<char32_t>(key))) {
        const char32_t character = static_cast<char32_t>(key);
        return QString::fromUcs4(&character, 1);
    }
    const QString text = event.text();
    if (!text.isEmpty() && text.at(0).isPrint()) return text;
    return std::nullopt;
}

} // namespace

ShortcutRecorder::ShortcutRecorder(Preferences& preferences, const ShortcutChecker& checker,
                                   ShortcutAvailability& availability, std::function<void(bool)> holdHotKey,
                                   QWidget* parent)
    : QWidget(parent),
      holdHotKey_(std::move(holdHotKey)),
      recording_(preferences, checker, availability, [this](bool recording) { recordingChanged(recording); }),
      preferences_(preferences),
      button_(new QPushButton(this)),
      note_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(button_, 0, Qt::AlignRight);
    layout->addWidget(note_);
    button_->setMinimumWidth(96);
    button_->setFocusPolicy(Qt::StrongFocus);
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    note_->setFont(PanelStyle::font(11));
    connect(button_, &QPushButton::clicked, this, [this] {
        if (recording_.recording()) recording_.stop();
        else recording_.start();
    });
    recording_.changed = [this] { refresh(); };
    shortcutWatch_ = preferences_.observe([this](Preferences::Setting setting) {
        if (setting == Preferences::Setting::shortcut) refresh();
    });
    refresh();
}

ShortcutRecorder::~ShortcutRecorder() {
    // Cleared first, so that stop() does not call refresh() on a widget being destroyed. If a
    // recording is running, stop() still gives back the keyboard, removes the filter and calls
    // holdHotKey_(false), so that callback must still be callable here.
    recording_.changed = nullptr;
    recording_.stop();
}

QString ShortcutRecorder::keyName(std::uint16_t keyCode, const std::optional<QString>& characters) {
    // Asked before the characters, because Space has a printable character too and would otherwise
    // get a blank name.
    if (const auto named = KeyText::namedKey(keyCode)) {
        return QString::fromUtf8(named->data(), static_cast<qsizetype>(named->size()));
    }
    if (!characters) return QStringLiteral("?");
    return characters->toUpper();
}

void ShortcutRecorder::recordingChanged(bool recording) {
    if (recording) {
        // start() and stop() report only real changes of state, so each installation and grab is
        // matched by one removal and release.
        qApp->installEventFilter(this);
        // Held from the X server too, so that no other client (the window manager's Alt+F4, a
        // screenshot tool's Print) takes a combination first.
        grabKeyboard();
    } else {
        releaseKeyboard();
        qApp->removeEventFilter(this);
    }
    if (holdHotKey_) holdHotKey_(recording);
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends this event ahead of the key press. Once it is accepted, the same key arrives as an
    // ordinary KeyPress and is recorded below.
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken here, so that no menu or window shortcut acts on the key.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // A key held down counts once; its repeats are swallowed so that they reach no other widget.
    if (key.isAutoRepeat()) return true;
    const auto press = QtKeyTranslation::keyPress(key);
    if (!press) {
        // A key the hot key cannot be made of is told as refused rather than swallowed without a word.
        if (!isModifierKey(key, 0) && key.key() != 0 && key.key() != Qt::Key_unknown) {
            QString name = QKeySequence(key.key()).toString(QKeySequence::PortableText);
            if (name.isEmpty()) name = QStringLiteral("?");
            recording_.recordUnusable(QtKeyTranslation::eventFlags(key.modifiers()), name.toStdString());
        }
        return true;
    }
    // Returning true keeps the modifier from the rest of the program while recording waits for the
    // key that completes the combination.
    if (isModifierKey(key, press->keyCode)) return true;
    recording_.record(press->keyCode, press->modifiers, keyName(press->keyCode, characters(key)).toStdString());
    return true;
}

void ShortcutRecorder::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    recording_.appear();
}

void ShortcutRecorder::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The note's colour is computed from the palette, so it has to be worked out again. refresh()
    // sets the palette of the note alone, which does not bring this event back to the recorder.
    if (event->type() == QEvent::PaletteChange) refresh();
}

bool ShortcutRecorder::event(QEvent* event) {
    // The keyboard is let go of once the window is no longer the one the user works in.
    if (event->type() == QEvent::WindowDeactivate) recording_.stop();
    return QWidget::event(event);
}

void ShortcutRecorder::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    recording_.stop();
}

void ShortcutRecorder::refresh() {
    const auto& stored = preferences_.shortcut();
    // Recording is tested before the stored shortcut, so the prompt stays on the button after a
    // refused combination, with the reason in the note below it.
    if (recording_.recording()) {
        button_->setText(QStringLiteral("Type shortcut\u2026"));
        button_->setFont(PanelStyle::font(13));
    } else if (stored) {
        button_->setText(QString::fromStdString(stored->display()));
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPixelSize(13);
        button_->setFont(fixed);
    } else {
        button_->setText(QStringLiteral("Click to record"));
        button_->setFont(PanelStyle::font(13));
    }
    const auto& message = recording_.message();
    note_->setVisible(message.has_value());
    if (!message) return;
    note_->setText(QString::fromStdString(message->text));
    const QColor background = FormSection::background(palette());
    QPalette colours = note_->palette();
    colours.setColor(QPalette::WindowText, PanelStyle::legible(message->blocked ? PanelStyle::red : PanelStyle::orange,
                                                                background, PanelStyle::textTarget));
    note_->setPalette(colours);
}

} // namespace ostrel
