// Pictures of the welcome window in each step, in the light and the dark appearance, written to
// build/test-output (outside the repository), with the contrast of every text and symbol measured on
// them.
#include "../ContrastMeasure.h"
#include "FakeIconSource.h"
#include "ManualScheduler.h"
#include "Screenshots.h"
#include "panel/PanelStyle.h"
#include "panel/SymbolIcons.h"
#include "settings/MemorySettingsStore.h"
#include "welcome/WelcomeWindowController.h"
#include "window/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// One window is taken through all three steps for each palette, so the pictures come from the same
// transitions a user causes rather than from a state set by hand.
TEST(WelcomeScreenshotTest, WritesEachStepInLightAndDarkEveryTextLegible) {
    const QString outputFolder = QStringLiteral(OSTREL_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(outputFolder));
    // The palette belongs to the whole application, so it is kept here and put back after the loop
    // for tests that run later in the same process.
    const QPalette original = QApplication::palette();
    const std::pair<const char*, QPalette> palettes[] = {{"light", Appearance::light()}, {"dark", Appearance::dark()}};
    for (const auto& [paletteName, palette] : palettes) {
        // The palette is in place before the window is built, and both icons are inked with the
        // primary colour of that same palette.
        QApplication::setPalette(palette);
        ManualScheduler scheduler;
        MemorySettingsStore settings;
        Preferences preferences(settings, "/tmp");
        // Captured by reference below, so changing this variable changes what the next permission
        // check reads.
        bool granted = false;
        WelcomeWindowController controller({
            .icon = SymbolIcons::inked("list.clipboard", 56, PanelStyle::primary(palette)),
            .trayIcon = SymbolIcons::inked("square.stack", 24, PanelStyle::primary(palette)),
            .scheduler = scheduler,
            .preferences = preferences,
            .isGranted = [&] { return granted; },
            .requestAccess = [] {},
            .openSystemSettings = [] {},
            .permissionChanged = [] {},
        });
        controller.show(false);
        int previousHeight = 0;
        std::vector<QImage> pictures;
        // The order matters: each step is reached from the one before, explaining by opening
        // without access, waiting by the click, granted by a check that finds access.
        const std::pair<const char*, WelcomeFlow::Step> steps[] = {{"explaining", WelcomeFlow::Step::explaining},
                                                                  {"waiting", WelcomeFlow::Step::waiting},
                                                                  {"granted", WelcomeFlow::Step::granted}};
        for (const auto& [step, shown] : steps) {
            SCOPED_TRACE(std::string(step) + " " + paletteName);
            if (shown == WelcomeFlow::Step::waiting) controller.view()->allowButton()->click();
            if (shown == WelcomeFlow::Step::granted) {
                granted = true;
                // Changing the variable does not move the flow by itself. One interval on the
                // manual clock runs the check that reads it, without any real waiting.
                scheduler.advance(WelcomeWindowController::checkInterval);
            }
            // Fatal, because a picture of another step would be saved under this step's name.
            ASSERT_EQ(controller.model().flow().step(), shown);
            // Layouts settle in the event loop, as they do before anything is painted on screen.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            const QImage picture = controller.window()->grab().toImage();
            ASSERT_TRUE(test::writePicture(
                picture, outputFolder + QStringLiteral("/welcome-%1-%2.png").arg(QLatin1String(step), QLatin1String(paletteName))));
            EXPECT_TRUE(test::inTheLookOf(picture, palette));
            pictures.push_back(picture);
            // The whole text shows: the window is as tall as its content asks.
            EXPECT_GE(controller.window()->height(), controller.view()->heightForWidth(controller.view()->width()));
            EXPECT_GT(picture.height(), 400);
            // The first step has nothing to be compared with. After that a step may differ from
            // the one before it by 40 pixels at most: 500 then 530 passes, 500 then 545 fails.
            if (previousHeight != 0) {
                EXPECT_NEAR(picture.height(), previousHeight, 40);
            }
            previousHeight = picture.height();

            test::expectLegible(*controller.view(), std::string(paletteName) + ", " + step);
        }
        // The list is new for each palette, so the three steps are compared with one another in
        // the same appearance, and a difference in colours alone cannot satisfy this.
        EXPECT_TRUE(test::allDiffer(pictures)) << "each step shows differently";
    }
    QApplication::setPalette(original);
}

} // namespace
} // namespace ostrel
