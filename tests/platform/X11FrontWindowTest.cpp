#include "x11/X11FrontWindow.h"

#include "EnsureQtApplication.h"
#include "PasteTargetProcess.h"
#include "X11Focus.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

class X11FrontWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests"); }
};

TEST_F(X11FrontWindowTest, NamesTheActiveWindowTellsItsOwnWindowsAndActivatesAnother) {
    test::PasteTargetProcess editor;
    ASSERT_TRUE(editor.ready());
    X11FrontWindow front;
    ASSERT_TRUE(test::waitUntilFocused(editor.window()));
    EXPECT_EQ(front.active(), editor.window());
    EXPECT_FALSE(front.isOwn(editor.window())) << "another program's";

    QWidget panel;
    panel.setWindowTitle(QStringLiteral("a panel of ours"));
    panel.resize(300, 200);
    panel.show();
    const auto ours = static_cast<FrontWindow::Window>(panel.winId());
    ASSERT_TRUE(test::waitUntil([&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); }));
    front.activate(ours);
    ASSERT_TRUE(test::waitUntilFocused(ours));
    EXPECT_EQ(front.active(), ours);
    EXPECT_TRUE(front.isOwn(ours));

    front.activate(editor.window());
    EXPECT_TRUE(test::waitUntilFocused(editor.window())) << "the window manager honours the request";
}

} // namespace
} // namespace ostrel
