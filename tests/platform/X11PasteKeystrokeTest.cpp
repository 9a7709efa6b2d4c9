#include "paste/X11PasteKeystroke.h"

#include "ClipboardOwnerProcess.h"
#include "EnsureQtApplication.h"
#include "FakeInput.h"
#include "PasteTargetProcess.h"
#include "X11Focus.h"
#include "clipboard/X11Pasteboard.h"
#include "x11/X11FrontWindow.h"
#include "x11/X11Permissions.h"
#include "clip/PasteboardType.h"
#include "paste/Paster.h"

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::ClipboardOwnerProcess;
using test::eventually;

using PasteTarget = test::PasteTargetProcess;

class X11PasteKeystrokeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests"); }

    // The helper window in front, as the window manager and the X server see it.
    static void inFront(PasteTarget& target) {
        ASSERT_TRUE(target.ready());
        ASSERT_TRUE(test::waitUntilFocused(target.window())) << test::describeFocus();
    }

    // Our own window takes the focus, as the history panel does when it opens. Qt asks the window
    // manager to activate it once it is mapped; by the time Qt tells it is active, that request is on
    // its way, ahead of any the test makes next.
    void showPanel() {
        panel.setWindowTitle(QStringLiteral("history panel"));
        panel.resize(300, 200);
        panel.show();
        panel.activateWindow();
        ASSERT_TRUE(test::waitUntilFocused(static_cast<xcb_window_t>(panel.winId()))) << test::describeFocus();
        ASSERT_TRUE(eventually([&] { return panel.isActiveWindow(); }));
    }

    ClipSnapshot textSnapshot(std::string_view text) {
        return ClipSnapshot{{{{std::string(PasteboardType::plainText), toBytes(text)}}}};
    }

    X11Pasteboard pasteboard{QGuiApplication::clipboard(), {}};
    X11FrontWindow frontWindow;
    X11PasteKeystroke keystroke{QGuiApplication::clipboard(), frontWindow};
    X11Permissions permissions;
    Paster paster{pasteboard, keystroke, permissions, [](const QUrl&) {}};
    test::FakeInput input;
    QWidget panel;
};

TEST_F(X11PasteKeystrokeTest, PastesIntoTheWindowThatWasInFrontEvenWithAltHeld) {
    PasteTarget target;
    inFront(target);
    keystroke.setFrontWindow(frontWindow.active());
    ASSERT_EQ(keystroke.frontWindow(), target.window());
    showPanel();

    paster.write(textSnapshot("Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93"), false, true);
    input.press(XK_Alt_L); // still held from Alt+Return
    paster.sendPasteKeystroke();
    EXPECT_TRUE(target.waitFor(QStringLiteral("text Gr\u00FC\u00DFe \u2713"))) << target.output().toStdString() << "; " << test::describeFocus();
    input.release(XK_Alt_L);
}

// A window manager may name the window active before the keyboard focus has reached it; the chord
// waits for the focus, or it would land in the window that still has it.
TEST_F(X11PasteKeystrokeTest, WaitsForTheKeyboardFocusNotOnlyTheWindowManagersWord) {
    PasteTarget target;
    inFront(target);
    keystroke.setFrontWindow(frontWindow.active());
    showPanel();
    XcbConnection& connection = input.connection();
    const xcb_window_t named = target.window();
    xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, connection.root(), connection.atom("_NET_ACTIVE_WINDOW"),
                        XCB_ATOM_WINDOW, 32, 1, &named);
    XcbPointer<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
    ASSERT_EQ(test::activeWindow(), target.window());
    ASSERT_EQ(test::inputFocusWindow(), panel.winId()) << "the focus is still on the panel";

    paster.write(textSnapshot("into the window in front"), false, true);
    paster.sendPasteKeystroke();
    EXPECT_TRUE(target.waitFor(QStringLiteral("text into the window in front"))) << target.output().toStdString() << "; " << test::describeFocus();
}

TEST_F(X11PasteKeystrokeTest, PastesPlainTextIntoTheActiveWindowWithoutARememberedOne) {
    PasteTarget target;
    inFront(target);
    paster.write(ClipSnapshot{{{{std::string(PasteboardType::html), toBytes("<b>bold</b>")},
                                {std::string(PasteboardType::plainText), toBytes("bold")}}}},
                 true, true);
    input.press(XK_Shift_L);
    input.press(XK_Super_L);
    paster.sendPasteKeystroke();
    EXPECT_TRUE(target.waitFor(QStringLiteral("text bold")));
    input.release(XK_Super_L);
    input.release(XK_Shift_L);
    EXPECT_FALSE(keystroke.frontWindow());
}

TEST_F(X11PasteKeystrokeTest, TerminalsGetTheirOwnPasteKeys) {
    struct Case {
        const char* windowClass;
        const char* keys;
        bool primary;
    };
    const Case cases[] = {
        {"gnome-terminal-server,Gnome-terminal", "key Ctrl+Shift+V", false},
        {"kitty,kitty", "key Ctrl+Shift+V", false},
        {"xterm,XTerm", "key Shift+Ins", true},
        {"urxvt,URxvt", "key Shift+Ins", true},
    };
    for (const auto& c : cases) {
        // What PRIMARY held before is another application's.
        ClipboardOwnerProcess before({"--primary", "--target", "UTF8_STRING=selected earlier"});
        ASSERT_TRUE(before.ready());
        PasteTarget terminal({"--class", c.windowClass});
        SCOPED_TRACE(c.windowClass);
        inFront(terminal);
        const std::string entry = std::string("pasted into ") + c.windowClass;
        paster.write(textSnapshot(entry), false, true);
        paster.sendPasteKeystroke();
        EXPECT_TRUE(terminal.waitFor(QString::fromLatin1(c.keys))) << c.windowClass;

        QProcess xclip;
        xclip.start("xclip", {"-o", "-selection", "primary"});
        ASSERT_TRUE(eventually([&] { return xclip.state() == QProcess::NotRunning; }));
        const std::string primary = xclip.readAllStandardOutput().toStdString();
        EXPECT_EQ(primary, c.primary ? entry : "selected earlier") << c.windowClass;
    }
}

} // namespace
} // namespace ostrel
