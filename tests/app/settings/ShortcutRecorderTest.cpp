// The recorder as a widget: its button and note, and the program's key presses it takes while it
// records. Keys are Qt's here (the offscreen platform has no X11 keycodes); they are read on a US layout.
#include "settings/ShortcutRecorder.h"

#include "SettingsWorld.h"
#include "panel/PanelStyle.h"
#include "settings/FormSection.h"
#include "window/Appearance.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

// Puts an ordinary text field and the recorder in one active window, with the field focused, so a
// test can tell a key that went through (the field's text grows, quits goes up) from one the
// recorder kept. The recorder is built from parts of world, so world stands before window: members
// are destroyed in reverse order, and the window deletes the recorder while world still exists.
class ShortcutRecorderTest : public ::testing::Test {
protected:
    ShortcutRecorderTest() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(recorder);
        // A window command on Ctrl+Q, as a main menu would have.
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        // ApplicationShortcut lets the command run whichever window of the program is active, so
        // when no run comes the focus is not the reason.
        quit->setShortcutContext(Qt::ApplicationShortcut);
        window.addAction(quit);
        QObject::connect(quit, &QAction::triggered, [this] { ++quits; });
        window.show();
        window.activateWindow();
        // Focus depends on the active window, so this wait comes before setFocus. It is an EXPECT
        // because googletest's ASSERT macros return a value-less result, which a constructor does
        // not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
    }

    // Sends the key to the widget that has the focus, as a real key press would go, and to the
    // field when none has it. The recorder is not named as the target, so it has to take the key
    // by itself.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : field, key, modifiers);
    }

    test::SettingsWorld world;
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    ShortcutRecorder* recorder = new ShortcutRecorder(world.preferences, world.status.shortcutChecker(),
                                                      world.availability, world.services().holdHotKey, &window);
    QAction* quit = new QAction(&window);
    int quits = 0;
};

TEST_F(ShortcutRecorderTest, TheButtonShowsTheStateAndTheStoredShortcut) {
    EXPECT_EQ(recorder->button()->text(), "Click to record");
    EXPECT_FALSE(recorder->note()->isVisible());
    // The value is set in the preferences, with no call to the recorder, and the button has to
    // follow. In the stored mask command reads as Ctrl and option as Alt; 40 is the key code of K.
    world.preferences.setShortcut(Shortcut{40, Shortcut::command | Shortcut::option, "K"});
    EXPECT_EQ(recorder->button()->text(), "Ctrl+Alt+K");
    EXPECT_TRUE(QFontInfo(recorder->button()->font()).fixedPitch()) << "a stored shortcut is shown in a fixed font";
    recorder->button()->click();
    EXPECT_EQ(recorder->button()->text(), "Type shortcut\u2026");
    EXPECT_EQ(world.holds, (std::vector<bool>{true})) << "the hot key is released while recording";
    // A second click stops without a key, so the stored text comes back. holds is a log of calls
    // rather than the present state, so a doubled call would show up too.
    recorder->button()->click();
    EXPECT_EQ(recorder->button()->text(), "Ctrl+Alt+K");
    EXPECT_EQ(world.holds, (std::vector<bool>{true, false}));
}

TEST_F(ShortcutRecorderTest, WhileRecordingEveryKeyIsTakenAndNoCommandRuns) {
    // Not recording: keys reach the field and Ctrl+Q runs its command.
    press(Qt::Key_A);
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(quits, 1);

    recorder->button()->click();
    // The focus goes to the field on purpose: b would be typed there if the recorder let it pass.
    field->setFocus();
    press(Qt::Key_B);
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "a") << "keys are swallowed while recording";
    EXPECT_EQ(quits, 1) << "Ctrl+Q is judged, not run";
    ASSERT_TRUE(recorder->recording().recording());
    // The note belongs to the latest key judged, Ctrl+Q, and no longer to the B pressed before it.
    EXPECT_EQ(recorder->note()->text(),
              "Ctrl+Q: Applications and terminals use Ctrl with one key for their own commands (Ctrl+C, Ctrl+V, Ctrl+Z\u2026). Try another.");
    EXPECT_TRUE(recorder->note()->isVisible());

    // Modifiers alone record nothing.
    press(Qt::Key_Control, Qt::ControlModifier);
    press(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(recorder->recording().recording());

    // Control and Alt are stored as command and option, and V as key code 9. Nothing speaks
    // against this combination, so it is saved, recording ends and the note about Ctrl+Q goes.
    press(Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(recorder->recording().recording());
    EXPECT_EQ(world.preferences.shortcut(), (Shortcut{9, Shortcut::command | Shortcut::option, "V"}));
    EXPECT_FALSE(recorder->note()->isVisible());
    // One pair in spite of the refused keys in between: a refusal does not give the hot key back
    // and release it again.
    EXPECT_EQ(world.holds, (std::vector<bool>{true, false}));

    // Recording stopped: keys reach the field again.
    press(Qt::Key_C);
    // The a came before recording and the c after it; the b typed in between never reached the
    // field.
    EXPECT_EQ(field->text(), "ac");
}

TEST_F(ShortcutRecorderTest, AWarningIsSavedWithAnOrangeNoteThatStaysAfterSaving) {
    // The fake reports this combination as held by another program, so Ctrl+Alt+K, which is
    // otherwise saved without a remark, is refused.
    world.availability.taken = {{40, Shortcut::command | Shortcut::option, "K"}};
    recorder->button()->click();
    press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(recorder->note()->text(), "Ctrl+Alt+K: Already used by another application. Try another.");
    // Copied now, because the next note appears in the same label with another colour.
    const QColor red = recorder->note()->palette().color(QPalette::WindowText);
    press(Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_FALSE(recorder->recording().recording());
    EXPECT_TRUE(recorder->note()->isVisible()) << "the red note stays after Escape";
    EXPECT_FALSE(world.preferences.shortcut());

    recorder->button()->click();
    EXPECT_FALSE(recorder->note()->isVisible()) << "starting again clears it";
    // Super is stored as control, so Super+Shift+J becomes key code 38 with control and shift.
    // Unlike a refusal, a warning does not prevent saving: one key press leaves both the note and
    // the stored value.
    press(Qt::Key_J, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(recorder->note()->text(),
              "Desktops use Super with many keys for their own commands (Super+D, Super+L\u2026), and may take this one too.");
    EXPECT_EQ(world.preferences.shortcut(), (Shortcut{38, Shortcut::control | Shortcut::shift, "J"}));
    const QColor orange = recorder->note()->palette().color(QPalette::WindowText);
    EXPECT_NE(red, orange);
    // The notes are measured against the colour FormSection works out from the recorder's palette,
    // and both must reach textContrast on it.
    const QColor background = FormSection::background(recorder->palette());
    EXPECT_GE(PanelStyle::contrastRatio(red, background), PanelStyle::textContrast);
    EXPECT_GE(PanelStyle::contrastRatio(orange, background), PanelStyle::textContrast);
    // The hues are checked loosely, so shades can be adjusted: red needs more red than green,
    // while orange, which contains much green itself, is compared with blue.
    EXPECT_GT(red.red(), red.green());
    EXPECT_GT(orange.red(), orange.blue());
}

TEST_F(ShortcutRecorderTest, LeavingTheScreenStopsRecordingAndComingBackShowsTheStoredWarning) {
    recorder->button()->click();
    ASSERT_TRUE(recorder->recording().recording());
    // Only the recorder is hidden. The window stays open, so the field can still receive the key
    // pressed below.
    recorder->hide();
    EXPECT_FALSE(recorder->recording().recording());
    EXPECT_EQ(world.holds, (std::vector<bool>{true, false}));
    press(Qt::Key_D);
    EXPECT_EQ(field->text(), "d") << "the keys are given back";

    // Stored while the recorder is hidden and with no key recorded, so the note below has to come
    // from judging the stored shortcut.
    world.preferences.setShortcut(Shortcut{40, Shortcut::command | Shortcut::shift, "K"});
    recorder->show();
    EXPECT_EQ(recorder->note()->text(),
              "Many applications use Ctrl+Shift shortcuts (terminals copy and paste with Ctrl+Shift+C and Ctrl+Shift+V).");
}

// While it records the recorder holds the keyboard, and lets go of it when it stops, however it stops:
// a key judged good, the button, Escape, the window losing the focus, the recorder leaving the screen.
TEST_F(ShortcutRecorderTest, TheKeyboardIsHeldExactlyWhileRecording) {
    QWidget other;
    const struct {
        const char* how;
        std::function<void()> stop;
    } stops[] = {
        {"a combination saved", [this] { press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier); }},
        {"the button clicked again", [this] { recorder->button()->click(); }},
        {"Escape", [this] { press(Qt::Key_Escape); }},
        {"another window made active",
         [&] {
             // ASSERT leaves only this lambda, not the test: after a failed wait the checks that
             // follow stop.stop() still run.
             other.show();
             other.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
         }},
        {"the window closed", [this] { window.hide(); }},
    };
    // The rows share one recorder and run in order, so each also shows that the stop before it
    // left the recorder able to start again.
    for (const auto& stop : stops) {
        // Undoes what an earlier row may have left behind, a hidden window or another one in
        // front, so that rows can stand in any order.
        if (!window.isVisible()) window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << stop.how;
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr) << stop.how;
        recorder->button()->click();
        ASSERT_TRUE(recorder->recording().recording()) << stop.how;
        EXPECT_EQ(QWidget::keyboardGrabber(), recorder) << stop.how;
        stop.stop();
        EXPECT_FALSE(recorder->recording().recording()) << stop.how;
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr) << stop.how;
    }
}

// Keys without a place in the key table cannot be a shortcut: they are refused with a red note, under
// the modifiers held, instead of being swallowed without a word, and recording goes on.
TEST_F(ShortcutRecorderTest, AKeyNoShortcutCanBeMadeOfIsRefusedAndRecordingGoesOn) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* note;
    } cases[] = {
        {Qt::Key_Print, Qt::NoModifier, "Print: Ostrel cannot use this key for its shortcut. Try another."},
        {Qt::Key_Pause, Qt::ControlModifier | Qt::AltModifier,
         "Ctrl+Alt+Pause: Ostrel cannot use this key for its shortcut. Try another."},
    };
    // One click serves both rows: the first refusal must leave recording on for the second key to
    // be judged, and the second note must replace the first.
    recorder->button()->click();
    for (const auto& c : cases) {
        press(c.key, c.modifiers);
        EXPECT_TRUE(recorder->recording().recording()) << c.note;
        EXPECT_TRUE(recorder->note()->isVisible()) << c.note;
        EXPECT_EQ(recorder->note()->text().toStdString(), c.note);
    }
    EXPECT_FALSE(world.preferences.shortcut());
    EXPECT_GT(recorder->note()->palette().color(QPalette::WindowText).red(),
              recorder->note()->palette().color(QPalette::WindowText).green())
        << "red";
}

TEST_F(ShortcutRecorderTest, KeysAreNamedByTheirPlaceOrTheirCharacter) {
    // Each row holds a key code, the characters the key types if there are any, and the expected
    // name. Codes 36, 48 and 49 are named by their place although characters are given; 9 and 41
    // show their letter in upper case, also outside ASCII; 18 keeps its character; 10, without
    // characters, falls back to a question mark.
    const std::vector<std::tuple<std::uint16_t, std::optional<QString>, QString>> cases{
        {36, QStringLiteral("\r"), QStringLiteral("Enter")},
        {48, QStringLiteral("\t"), QStringLiteral("Tab")},
        {49, QStringLiteral(" "), QStringLiteral("Space")},
        {51, std::nullopt, QStringLiteral("Backspace")},
        {96, std::nullopt, QStringLiteral("F5")},
        {123, std::nullopt, QStringLiteral("Left")},
        {9, QStringLiteral("v"), QStringLiteral("V")},
        {18, QStringLiteral("!"), QStringLiteral("!")},
        {41, QStringLiteral("\u00F6"), QStringLiteral("\u00D6")},
        {10, std::nullopt, QStringLiteral("?")},
    };
    for (const auto& [code, characters, name] : cases) {
        EXPECT_EQ(ShortcutRecorder::keyName(code, characters), name) << code;
    }
    // The letter is named, not the character that Alt would type with it.
    recorder->button()->click();
    press(Qt::Key_V, Qt::MetaModifier | Qt::AltModifier);
    ASSERT_TRUE(world.preferences.shortcut());
    EXPECT_EQ(world.preferences.shortcut()->display(), "Alt+Super+V");
}

} // namespace
} // namespace ostrel
