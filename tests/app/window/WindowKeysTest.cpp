// The keys every window of the program answers: Ctrl+W and Esc close it, Ctrl+Q quits; and the
// settings and welcome windows have them.
#include "window/WindowKeys.h"

#include "ManualScheduler.h"
#include "TestApplication.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"
#include "settings/SettingsWindowController.h"
#include "welcome/WelcomeWindowController.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Sends real key events to active windows, so the tests cover the way from the focused widget to
// the window's key handling.
class WindowKeysTest : public ::testing::Test {
protected:
    // Widgets need an application object, so it is made before the first test of the suite.
    static void SetUpTestSuite() { testApplication(); }

    // Shows the window, active, and presses the keys on whatever has the focus in it.
    static void press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Shown again on each press, so a window closed by one case can serve the next.
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // A window in which nothing has taken the focus has no focus widget, and then receives the
        // key itself.
        QWidget* focus = window.focusWidget() ? window.focusWidget() : &window;
        QTest::keyClick(focus, key, modifiers);
    }
};

TEST_F(WindowKeysTest, CtrlWAndEscCloseTheWindowAndCtrlQQuits) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(field);
    int quits = 0;
    addWindowKeys(window, [&] { ++quits; });

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
        // A running total, not a count per case: the counter is never reset, so the last row still
        // expects the 1 left by Ctrl+Q.
        int quits;
    } cases[] = {
        {Qt::Key_W, Qt::ControlModifier, true, 0},
        {Qt::Key_Escape, Qt::NoModifier, true, 0},
        {Qt::Key_Q, Qt::ControlModifier, false, 1},
        {Qt::Key_W, Qt::NoModifier, false, 1}, // typed into the field
    };
    for (const auto& c : cases) {
        // The focus goes to the text field because a field takes keys for itself. The shortcuts
        // have to work there, and a plain W has to remain text.
        field->setFocus();
        press(window, c.key, c.modifiers);
        EXPECT_EQ(!window.isVisible(), c.closes) << QKeySequence(c.key | c.modifiers).toString().toStdString();
        EXPECT_EQ(quits, c.quits);
    }
    // The field is not emptied between cases, so this also shows that Ctrl+W, Esc and Ctrl+Q left
    // no character in it.
    EXPECT_EQ(field->text(), "w");
}

TEST_F(WindowKeysTest, TheSettingsAndTheWelcomeWindowCloseOnCtrlWAndEsc) {
    SettingsWindowController settings([] { return std::make_unique<QLineEdit>(); });
    ManualScheduler scheduler;
    MemorySettingsStore store;
    Preferences preferences{store, "/tmp"};
    // Access is on from the start, so the step stays granted and the test has no use for the
    // callbacks left empty.
    WelcomeWindowController welcome(WelcomeWindowController::Services{
        .icon = {}, .trayIcon = {}, .scheduler = scheduler, .preferences = preferences, .isGranted = [] { return true; },
        .requestAccess = {}, .openSystemSettings = {}, .permissionChanged = {}});
    // The pairs are deduced with a single modifier value as their second type, hence the
    // conversion to the flags type at each call.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_W, Qt::ControlModifier}, {Qt::Key_Escape, Qt::NoModifier}}) {
        settings.show();
        press(*settings.window(), key, Qt::KeyboardModifiers(modifiers));
        EXPECT_FALSE(settings.window()->isVisible()) << "settings, key " << key;
        welcome.show(false);
        press(*welcome.window(), key, Qt::KeyboardModifiers(modifiers));
        EXPECT_FALSE(welcome.window()->isVisible()) << "welcome, key " << key;
        // Checked for both keys, since show() starts the check anew in each round.
        EXPECT_FALSE(welcome.isChecking()) << "the welcome window stops its checks as it closes";
    }
}

} // namespace
} // namespace ostrel::test
