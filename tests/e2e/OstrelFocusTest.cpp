// Where the keyboard goes when the program's panels close, in the real program with a real XEmbed
// tray (trayer): the window the user worked in gets it back after Escape or a second trigger, a click
// on another window leaves it there, and the status panel's history row pastes into the window that
// was in front before the status panel opened. A window kept above the others stands by, because some
// window managers (xfwm4) give it the focus when a panel closes; ctest runs these tests under openbox
// and under xfwm4.

#include "EnsureQtApplication.h"
#include "FakeInput.h"
#include "OstrelSession.h"
#include "PasteTargetProcess.h"
#include "X11Focus.h"
#include "XClients.h"

#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace ostrel::test {
namespace {

std::optional<QRect> frameOf(xcb_window_t window) { return geometryOf(QString::number(window)); }

// Whether the window manager manages the window: a panel it still lists has not been seen closing.
bool listedByWindowManager(xcb_window_t window) {
    XcbConnection connection;
    const auto list = connection.property(connection.root(), connection.atom("_NET_CLIENT_LIST"));
    if (!list || list->format != 32) return false;
    std::vector<xcb_window_t> windows(list->value.size() / 4);
    std::memcpy(windows.data(), list->value.data(), windows.size() * 4);
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// Waits until the window manager has handled every event that came before: it answers a request for
// the frame extents of a window it does not manage (_NET_REQUEST_FRAME_EXTENTS) in its turn.
bool windowManagerCaughtUp() {
    XcbConnection connection;
    xcb_connection_t* c = connection.get();
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, connection.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = connection.atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, connection.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
    const bool answered =
        eventually([&] { return connection.property(probe, connection.atom("_NET_FRAME_EXTENTS")).has_value(); }, 5'000);
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return answered;
}

class OstrelFocusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QCoreApplication>("ostrel_e2e_focus_tests"); }

    void SetUp() override {
        // A tray along the top edge, in the middle, holding nothing but the program's icon.
        tray_.start("trayer", {"--edge", "top", "--align", "center", "--widthtype", "request", "--height", "24",
                               "--SetDockType", "true", "--SetPartialStrut", "true"});
        ASSERT_TRUE(tray_.waitForStarted(10'000));
        session.environment().insert("QT_LOGGING_RULES", "ostrel.panel.debug=true;ostrel.paste.debug=true");
        session.startCapturing();
        ASSERT_TRUE(eventually([&] { return iconFrame().has_value(); })) << "the icon is in the tray " << session.errors();
        // The window above the others first, then the one the user works in.
        above = std::make_unique<PasteTargetProcess>(QStringList{"--above"});
        ASSERT_TRUE(above->ready());
        target = std::make_unique<PasteTargetProcess>();
        ASSERT_TRUE(target->ready());
        ASSERT_TRUE(waitUntilFocused(target->window()));
    }

    void TearDown() override {
        target.reset();
        above.reset();
        session.stop();
        tray_.terminate();
        tray_.waitForFinished(5000);
    }

    // The program's icon inside the tray: a window of the program among the tray's descendants.
    std::optional<QRect> iconFrame() {
        const QString icon = trayedWindow(tray_.processId(), session.process().processId());
        const auto frame = icon.isEmpty() ? std::nullopt : geometryOf(icon);
        return frame && frame->width() > 1 ? frame : std::nullopt;
    }

    // The program's shown window of that title (the icon, titled like the status panel, is smaller).
    xcb_window_t shownWindow(const QString& title) {
        return panelWindow(session.process().processId(), title).toUInt();
    }
    xcb_window_t historyPanel() { return shownWindow("Clipboard History"); }
    xcb_window_t statusPanel() { return shownWindow("Ostrel"); }

    // Waits until the panel is shown and holds the focus, so that keys typed next reach it.
    xcb_window_t waitForFocusedPanel(const std::function<xcb_window_t()>& panel) {
        xcb_window_t window = XCB_WINDOW_NONE;
        if (!eventually([&] { return (window = panel()) != XCB_WINDOW_NONE; })) return XCB_WINDOW_NONE;
        return waitUntilFocused(window) ? window : xcb_window_t{XCB_WINDOW_NONE};
    }

    // For a failure: whether the panel shows, and where the focus is.
    std::string focusReport(const QString& title) {
        return "panel " + std::to_string(shownWindow(title)) + ", active " + std::to_string(activeWindow()) +
               ", input focus " + std::to_string(inputFocusWindow()) + ", the window above the others " +
               std::to_string(above->window()) + ", the target " + std::to_string(target->window()) + "\n" +
               session.errors();
    }

    // Waits until the panel has closed and the window manager has done what it does then, so that the
    // next step does not race it.
    bool closed(xcb_window_t panel) {
        return eventually([&] { return !listedByWindowManager(panel); }) && windowManagerCaughtUp();
    }

    // Ctrl pressed alone three times, as quickly as a person does, after a pause that keeps the keys
    // before it out of the gesture. The X server keeps the gaps between the taps, so a busy machine
    // cannot stretch them.
    void tripleControl() {
        spin(300);
        input.tapRepeatedly(XK_Control_L, 3, std::chrono::milliseconds(40));
    }

    void click(const QPoint& at) {
        input.moveTo(static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()));
        input.click(1);
    }
    void clickIcon() {
        const auto icon = iconFrame();
        ASSERT_TRUE(icon);
        click(icon->center());
    }
    QPoint aboveWindowCentre() { return frameOf(above->window()).value_or(QRect()).center(); }

    // The two panels by title, each with what opens it and, again, closes it.
    struct Panel {
        const char* title;
        std::function<void()> trigger;
    };
    std::vector<Panel> panels() {
        return {{"Clipboard History", [this] { tripleControl(); }}, {"Ostrel", [this] { clickIcon(); }}};
    }

    // Types a letter and waits until the window that should have the keyboard shows it.
    bool typingReachesTarget(std::uint32_t keysym, const QString& expected) {
        input.tap(keysym);
        return eventually([&] { return target->text() == expected; }, 5'000);
    }

    QProcess tray_;
    OstrelSession session;
    FakeInput input;
    std::unique_ptr<PasteTargetProcess> above;
    std::unique_ptr<PasteTargetProcess> target;
};

TEST_F(OstrelFocusTest, EscapeAndASecondTriggerGiveTheFocusBackToTheWindowThatWasInFront) {
    QString typed;
    for (const Panel& each : panels()) {
        SCOPED_TRACE(each.title);
        for (const char* close : {"Escape", "the trigger again"}) {
            SCOPED_TRACE(close);
            each.trigger();
            const xcb_window_t panel = waitForFocusedPanel([&] { return shownWindow(each.title); });
            ASSERT_NE(panel, XCB_WINDOW_NONE) << focusReport(each.title);
            if (close == std::string("Escape")) {
                input.tap(XK_Escape);
            } else {
                each.trigger();
            }
            ASSERT_TRUE(closed(panel)) << session.errors();
            EXPECT_TRUE(waitUntilFocused(target->window()))
                << "active " << activeWindow() << ", the window above the others " << above->window();
            const char letter = static_cast<char>('a' + typed.size());
            typed += QLatin1Char(letter);
            EXPECT_TRUE(typingReachesTarget(static_cast<std::uint32_t>(letter), typed)) << "typing goes on there";
        }
    }
}

TEST_F(OstrelFocusTest, AClickOnAnotherWindowLeavesTheFocusInThatWindow) {
    for (const Panel& each : panels()) {
        SCOPED_TRACE(each.title);
        ASSERT_TRUE(waitUntilFocused(target->window()));
        each.trigger();
        const xcb_window_t panel = waitForFocusedPanel([&] { return shownWindow(each.title); });
        ASSERT_NE(panel, XCB_WINDOW_NONE) << focusReport(each.title);
        const int left = session.traced("activation left where it is");
        click(aboveWindowCentre());
        ASSERT_TRUE(closed(panel)) << "a click elsewhere closes the panel";
        EXPECT_TRUE(eventually([&] { return session.traced("activation left where it is") > left; }))
            << "the panel leaves the activation to the window clicked " << session.errors();
        EXPECT_TRUE(waitUntilFocused(above->window()));
        EXPECT_EQ(activeWindow(), above->window()) << "and nothing takes the focus back from the window clicked";
        // Back to the window the user works in, for the next panel.
        click(frameOf(target->window()).value_or(QRect()).center());
    }
}

TEST_F(OstrelFocusTest, TheStatusPanelsHistoryRowPastesIntoTheWindowThatWasInFront) {
    session.copy({"--target", "UTF8_STRING=pasted from the row"});
    ASSERT_TRUE(session.waitForRow("pasted from the row")) << session.errors();
    clickIcon();
    const xcb_window_t status = waitForFocusedPanel([&] { return statusPanel(); });
    ASSERT_NE(status, XCB_WINDOW_NONE) << focusReport("Ostrel");

    // The rows of commands end the panel: "Clipboard History" is the first of four rows of 24 pixels,
    // above a margin of 5. The panel grows when the memory list does; the pointer waits on the row
    // until the panel has the same frame before and after it moved there.
    QPoint row;
    ASSERT_TRUE(eventually([&] {
        const auto before = frameOf(status);
        if (!before) return false;
        row = QPoint(before->center().x(), before->bottom() + 1 - 5 - 3 * 24 - 12);
        input.moveTo(static_cast<std::int16_t>(row.x()), static_cast<std::int16_t>(row.y()));
        return frameOf(status) == before;
    }));
    const int previews = session.traced("preview shown");
    input.click(1);
    ASSERT_TRUE(closed(status)) << "the row closes the status panel " << session.errors();
    const xcb_window_t history = waitForFocusedPanel([&] { return historyPanel(); });
    ASSERT_NE(history, XCB_WINDOW_NONE) << "and opens the history panel " << focusReport("Clipboard History");
    // Return pastes the selected entry: the list is read in the background, and its first entry is
    // selected (and previewed) once it is there.
    ASSERT_TRUE(eventually([&] { return session.traced("preview shown") > previews; }, 5'000)) << session.errors();

    input.tap(XK_Return);
    EXPECT_TRUE(eventually([&] { return target->text() == "pasted from the row"; }, 5'000))
        << "the window that was in front received: " << target->output().toStdString();
    const std::string pastedInto = "into window " + std::to_string(target->window());
    EXPECT_TRUE(eventually([&] { return session.errors().find(pastedInto) != std::string::npos; }))
        << "the keystroke went to the window that was in front: " << session.errors();
}

} // namespace
} // namespace ostrel::test
