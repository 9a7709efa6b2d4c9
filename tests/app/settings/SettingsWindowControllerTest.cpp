#include "settings/SettingsWindowController.h"

#include "SettingsWorld.h"
#include "settings/SettingsView.h"

#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(SettingsWindowControllerTest, OneWindowShownAgainWithTheSameView) {
    test::SettingsWorld world;
    int made = 0;
    SettingsView* view = nullptr;
    SettingsWindowController controller([&]() -> std::unique_ptr<QWidget> {
        ++made;
        auto made_view = std::make_unique<SettingsView>(world.services());
        view = made_view.get();
        return made_view;
    });
    EXPECT_EQ(controller.window(), nullptr) << "nothing is built before it is shown";
    EXPECT_EQ(made, 0);

    controller.show();
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Ostrel Settings");
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "it cannot be resized";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(window->geometry().center().x() - screen.center().x()), 1);

    // Moved and closed, then shown again: the same window and view, centred again, with its state.
    view->loginToggle()->click();
    window->move(0, 0);
    window->close();
    EXPECT_FALSE(window->isVisible());
    controller.show();
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_LE(std::abs(window->geometry().center().x() - screen.center().x()), 1);
    EXPECT_TRUE(view->loginToggle()->isChecked());
}

TEST(SettingsWindowControllerTest, TheWindowFollowsTheFormsHeight) {
    test::SettingsWorld world;
    SettingsView* view = nullptr;
    SettingsWindowController controller([&]() -> std::unique_ptr<QWidget> {
        auto made = std::make_unique<SettingsView>(world.services());
        view = made.get();
        return made;
    });
    controller.show();
    const int before = controller.window()->height();
    world.preferences.setOpenMethod(OpenMethod::shortcut);
    world.preferences.setConverterSaveLocation(ConverterSaveLocation::folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.window()->height() > before; }));
    EXPECT_GE(controller.window()->height(), view->sizeHint().height()) << "the whole form shows";
}

} // namespace
} // namespace ostrel
