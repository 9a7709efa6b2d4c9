#include "settings/SettingsWindowController.h"

#include "SettingsWorld.h"
#include "settings/FormSection.h"
#include "settings/SettingsView.h"
#include "window/WindowPlacement.h"

#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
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

TEST(SettingsWindowControllerTest, TheWindowFollowsTheFormsHeightAsFarAsTheScreenHasRoomThenTheFormScrolls) {
    test::SettingsWorld world;
    SettingsView* view = nullptr;
    SettingsWindowController controller([&]() -> std::unique_ptr<QWidget> {
        auto made = std::make_unique<SettingsView>(world.services());
        view = made.get();
        return made;
    });
    controller.show();
    QWidget& window = *controller.window();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The form with its margins, at its width.
    const auto formHeight = [&] { return controller.scrollArea()->widget()->sizeHint().height(); };
    const auto fitsTheScreen = [&] {
        return window.frameGeometry().height() <= screen.height() ||
               window.height() + frameHeight(window) <= screen.height();
    };
    QCoreApplication::processEvents();
    const int before = window.height();
    EXPECT_GE(formHeight(), view->heightForWidth(view->width()) + 2 * SettingsWindowController::margin);
    ASSERT_LT(formHeight(), screen.height() - frameHeight(window)) << "the short form shows whole";
    EXPECT_EQ(window.height(), formHeight());
    EXPECT_FALSE(controller.scrollArea()->verticalScrollBar()->isVisible());

    // The rows that make the form taller than this screen: the window stops at the screen's height.
    world.preferences.setOpenMethod(OpenMethod::shortcut);
    world.preferences.setConverterSaveLocation(ConverterSaveLocation::folder);
    world.permissions.access = ClipboardAccess::alwaysDeny;
    world.status.refreshPermissions();
    world.status.setAccessibilityGranted(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.height() > before; }));
    QCoreApplication::processEvents();
    ASSERT_GT(formHeight(), screen.height()) << "a form taller than the screen, to show it scrolls";
    EXPECT_TRUE(fitsTheScreen()) << window.height() << " on " << screen.height();
    EXPECT_TRUE(controller.scrollArea()->verticalScrollBar()->isVisible());
    // Every row can be reached: the last one scrolls into view.
    QWidget* last = view->sections().back();
    controller.scrollArea()->ensureWidgetVisible(last);
    const QRect shown = QRect(last->mapTo(controller.scrollArea()->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(controller.scrollArea()->viewport()->rect().contains(shown)) << "the last section scrolls into view";
    EXPECT_GE(controller.scrollArea()->widget()->height(), formHeight()) << "the form scrolls rather than squeezes";
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "it still cannot be resized";
}

TEST(SettingsWindowControllerTest, FittingTakesTheContentsSizeOrAsMuchHeightAsTheScreenHasRoomFor) {
    const QSize form(520, 790);
    // A 1366 × 768 screen less a 27-pixel top bar, and a 37-pixel title bar.
    EXPECT_EQ(fittedSize(form, QRect(0, 27, 1366, 741), 37, 14), QSize(534, 704));
    EXPECT_EQ(fittedSize(form, QRect(0, 0, 1920, 1053), 37, 14), form);
    EXPECT_EQ(fittedSize(form, QRect(0, 0, 1920, 827), 37, 14), form) << "exactly enough room";
    EXPECT_EQ(fittedSize(form, QRect(0, 0, 1920, 826), 37, 14), QSize(534, 789));
}

// A window that grew past the work area's edge moves back in as little as it takes; one that is inside
// stays where it is; one larger than the area keeps its title bar's corner inside.
TEST(SettingsWindowControllerTest, AFrameIsMovedInsideTheAreaAsLittleAsItTakes) {
    const QRect area(0, 27, 1366, 711); // under a top bar, over a 30-pixel bottom panel
    const struct {
        const char* what;
        QRect frame;
        QRect moved;
    } cases[] = {
        {"inside", QRect(400, 40, 534, 600), QRect(400, 40, 534, 600)},
        {"past the bottom", QRect(400, 40, 534, 700), QRect(400, 38, 534, 700)},
        {"past the right and the top", QRect(1000, 0, 534, 300), QRect(832, 27, 534, 300)},
        {"exactly as tall as the area", QRect(400, 100, 534, 711), QRect(400, 27, 534, 711)},
        {"taller than the area", QRect(400, 100, 534, 800), QRect(400, 27, 534, 800)},
    };
    for (const auto& c : cases) EXPECT_EQ(movedWithin(c.frame, area), c.moved) << c.what;
}

} // namespace
} // namespace ostrel
