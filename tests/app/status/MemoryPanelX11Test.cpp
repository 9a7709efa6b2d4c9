// The status panel on a real X server with a window manager: presses through XTEST in other windows
// and on the desktop, the wheel, Escape, and a file dragged over XDND from another program onto it.
#include "../memory/MemoryViewWorld.h"
#include "FakeInput.h"
#include "TemporaryDirectory.h"
#include "WaitUntil.h"
#include "WindowStates.h"
#include "X11Focus.h"
#include "converter/ConverterView.h"
#include "converter/DropZone.h"
#include "scheduling/QtScheduler.h"
#include "status/MemoryPanelController.h"
#include "status/StatusPanel.h"
#include "x11/X11PanelDesktop.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QWindow>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// The X11 desktop, counting the presses it reports.
class CountingDesktop final : public PanelDesktop {
public:
    std::unique_ptr<ClickWatch> watchClicks(std::function<void(Button)> pressed) override {
        return desktop.watchClicks([this, pressed = std::move(pressed)](Button button) {
            ++presses;
            pressed(button);
        });
    }
    bool leftButtonDown() override { return desktop.leftButtonDown(); }
    QPoint pointer() override { return desktop.pointer(); }
    std::uint64_t dragCount() override { return desktop.dragCount(); }

    X11PanelDesktop desktop;
    int presses = 0;
};

class MemoryPanelX11Test : public ::testing::Test {
protected:
    MemoryPanelX11Test() : view(world.view.release()), controller(view, desktop, scheduler) {
        QObject::connect(&controller, &MemoryPanelController::closed, [this] { ++closes; });
        controller.dragsReached = [this] { return world.converter.model.dragsEntered(); };
    }

    void TearDown() override {
        controller.close();
        if (helper.state() != QProcess::NotRunning) {
            helper.kill();
            helper.waitForFinished();
        }
    }

    // Shows the panel and waits until it holds the keyboard focus, and Qt knows it is active.
    void showPanel() {
        controller.show(QRect(940, 0, 40, 24));
        ASSERT_TRUE(waitUntilFocused(panelWindow())) << "the panel never became active: " << describeFocus();
        ASSERT_TRUE(waitUntil([this] { return controller.panel().isActiveWindow(); })) << "Qt never told";
    }

    xcb_window_t panelWindow() { return static_cast<xcb_window_t>(controller.panel().winId()); }

    void moveTo(QPoint point) { input.moveTo(static_cast<std::int16_t>(point.x()), static_cast<std::int16_t>(point.y())); }

    // Starts the program that drags `file` (a small picture it writes first) and answers the centre of
    // its window once it is shown; null when it never shows.
    QPoint startDragSource(const std::filesystem::path& file) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        if (!picture.save(QString::fromStdString(file.string()))) return {};
        helper.start(QStringLiteral(OSTREL_DRAG_SOURCE), {QString::fromStdString(file.string())});
        QPoint centre;
        waitUntil([&] {
            if (!helper.canReadLine()) return false;
            const QStringList words = QString::fromUtf8(helper.readLine()).trimmed().split(QLatin1Char(' '));
            if (words.size() == 3 && words[0] == QStringLiteral("ready")) centre = QPoint(words[1].toInt(), words[2].toInt());
            return !centre.isNull();
        });
        return centre;
    }

    // The window manager keeps the panel out of the task bar and above the other windows.
    bool outOfTaskbarAndAbove() {
        XcbConnection& connection = input.connection();
        return hasWindowState(connection, panelWindow(), "_NET_WM_STATE_SKIP_TASKBAR") &&
               hasWindowState(connection, panelWindow(), "_NET_WM_STATE_ABOVE");
    }

    // A point of the panel's content on the screen.
    QPoint onPanel(const QWidget& widget) const { return widget.mapToGlobal(widget.rect().center()); }

    MemoryViewWorld world;
    MemoryView* view;
    CountingDesktop desktop;
    QtScheduler scheduler;
    MemoryPanelController controller;
    FakeInput input;
    QProcess helper;
    int closes = 0;
};

TEST_F(MemoryPanelX11Test, ALeftClickOnTheDesktopElsewhereClosesThePanel) {
    showPanel();
    EXPECT_TRUE(controller.isWatching());
    EXPECT_TRUE(waitUntil([this] { return outOfTaskbarAndAbove(); })) << "the panel's window state";
    moveTo(QPoint(1700, 900)); // the bare desktop: nothing takes the focus there
    input.click(1);
    EXPECT_TRUE(waitUntil([this] { return !controller.isShown(); }));
    EXPECT_GE(desktop.presses, 1) << "seen as a press outside";
    EXPECT_EQ(closes, 1);
}

TEST_F(MemoryPanelX11Test, AClickInAnotherWindowClosesThePanelAndTheWheelDoesNot) {
    QWidget other;
    other.setWindowTitle(QStringLiteral("another window"));
    other.setGeometry(200, 600, 300, 200);
    other.show();
    ASSERT_TRUE(waitUntil([&] { return other.isVisible() && other.windowHandle()->isExposed(); }));
    showPanel();

    // Scrolling over the other window is no click.
    moveTo(onPanel(other));
    input.click(4);
    input.click(5);
    // A click on the panel's own title comes after the wheel: once it is seen, so was the wheel.
    moveTo(onPanel(*view->findChild<QLabel*>(QStringLiteral("memoryTitle"))));
    input.click(1);
    ASSERT_TRUE(waitUntil([this] { return desktop.presses == 1; }));
    EXPECT_TRUE(controller.isShown()) << "neither the wheel nor a click on the panel closes it";

    moveTo(onPanel(other));
    input.click(1);
    EXPECT_TRUE(waitUntil([this] { return !controller.isShown(); }));
    EXPECT_EQ(closes, 1);
}

TEST_F(MemoryPanelX11Test, EscapeClosesThePanelAndItOpensAgainOutOfTheTaskbar) {
    showPanel();
    ASSERT_FALSE(isWithdrawn(input.connection(), panelWindow())) << "the window manager holds the shown panel";
    input.tap(XK_Escape);
    EXPECT_TRUE(waitUntil([this] { return !controller.isShown(); }));
    EXPECT_FALSE(controller.isWatching());
    // Qt lets go of the hidden panel's focus a moment later; a panel shown again before that is
    // active on the desktop but not to Qt. And the window manager drops the window's state as it lets
    // go of it: a panel shown again before that may lose its state.
    ASSERT_TRUE(waitUntil([this] { return QGuiApplication::focusWindow() != controller.panel().windowHandle(); }));
    ASSERT_TRUE(waitUntil([this] { return isWithdrawn(input.connection(), panelWindow()); }));
    showPanel();
    EXPECT_TRUE(waitUntil([this] { return outOfTaskbarAndAbove(); })) << "the state was dropped as it hid";
    input.tap(XK_Escape);
    EXPECT_TRUE(waitUntil([this] { return !controller.isShown(); }));
    EXPECT_EQ(closes, 2);
}

// The keys the settings row shows reach the panel through the window manager and open the settings.
TEST_F(MemoryPanelX11Test, CtrlCommaInThePanelOpensTheSettings) {
    showPanel();
    input.press(XK_Control_L);
    input.tap(XK_comma);
    input.release(XK_Control_L);
    EXPECT_TRUE(waitUntil([this] { return world.settingsShown == 1; })) << "the settings row's keys did nothing";
}

// A file dragged out of another program: the press there starts the wait, the drag takes the XDND
// selection, the drop reaches the converter, and the panel stays open after the release.
TEST_F(MemoryPanelX11Test, AFileDraggedFromAnotherProgramReachesTheConverterAndThePanelStays) {
    TemporaryDirectory folder;
    const auto file = folder.path() / "holiday.png";
    world.converter.images->offerList = {offerTo(ImageFormat::jpeg)};
    const QPoint source = startDragSource(file);
    ASSERT_FALSE(source.isNull()) << "the drag source never showed";
    showPanel();
    const std::uint64_t dragsBefore = desktop.dragCount();

    moveTo(source);
    input.pressButton(1);
    ASSERT_TRUE(waitUntil([this] { return controller.isClosePending(); })) << "the press outside starts the wait";
    EXPECT_TRUE(waitUntil([&] { return desktop.dragCount() == dragsBefore + 1; })) << "the drag took the XDND selection";
    // Across to the drop zone, a step at a time, as a hand would.
    const QPoint target = onPanel(*view->converterView()->dropZone());
    for (int step = 1; step <= 10; ++step) {
        moveTo(source + (target - source) * step / 10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(waitUntil([this] { return world.converter.model.isDropTargeted(); })) << "the drag never reached the panel";
    input.releaseButton(1);
    ASSERT_TRUE(waitUntil([this] { return world.converter.model.phase().is<ConverterPhase::Picked>(); }))
        << "nothing was dropped";
    world.converter.detect();
    ASSERT_TRUE(world.converter.model.selection().has_value());
    ASSERT_EQ(world.converter.model.selection()->files.size(), 1u);
    EXPECT_EQ(world.converter.model.selection()->files[0].url, file);
    ASSERT_TRUE(waitUntil([this] { return !controller.isClosePending(); }));
    EXPECT_TRUE(controller.isShown()) << "the drag reached the panel: it stays";
    // The press made the drag source the active window, which Qt tells a moment later.
    ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() != &controller.panel(); }));
    EXPECT_TRUE(controller.isShown()) << "and stays once the loss of activation is told";
    EXPECT_EQ(closes, 0);
    ASSERT_TRUE(waitUntil([this] { return helper.canReadLine(); }));
    EXPECT_EQ(QString::fromUtf8(helper.readLine()).trimmed(), "dropped");
}

// The same drag let go over the bare desktop: nothing reached the panel, so it closes after the wait.
TEST_F(MemoryPanelX11Test, AFileDraggedFromAnotherProgramAndDroppedElsewhereClosesThePanel) {
    TemporaryDirectory folder;
    const auto file = folder.path() / "notes.png";
    const QPoint source = startDragSource(file);
    ASSERT_FALSE(source.isNull()) << "the drag source never showed";
    showPanel();
    const std::uint64_t dragsBefore = desktop.dragCount();

    moveTo(source);
    input.pressButton(1);
    ASSERT_TRUE(waitUntil([&] { return desktop.dragCount() == dragsBefore + 1; }));
    const QPoint elsewhere(1700, 900);
    for (int step = 1; step <= 5; ++step) {
        moveTo(source + (elsewhere - source) * step / 5);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(controller.isShown()) << "held while the button is down";
    input.releaseButton(1);
    EXPECT_TRUE(waitUntil([this] { return !controller.isShown(); }));
    EXPECT_EQ(world.converter.model.dragsEntered(), 0);
    EXPECT_FALSE(world.converter.model.selection().has_value());
}

} // namespace
} // namespace ostrel::test
