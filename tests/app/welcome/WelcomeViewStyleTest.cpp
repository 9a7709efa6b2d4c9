// Contrast of every text and symbol of the welcome window, in each step, measured on pictures of it
// drawn in the light and the dark appearance.
#include "../ContrastMeasure.h"
#include "Appearance.h"
#include "FakeIconSource.h"
#include "ManualScheduler.h"
#include "settings/MemorySettingsStore.h"
#include "welcome/WelcomeWindowController.h"

#include <QApplication>
#include <QPushButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(WelcomeViewStyleTest, EveryTextAndSymbolIsLegibleInEachStepAndBothAppearances) {
    const QPalette original = QApplication::palette();
    // Tool tips have a palette of their own beside the application's, so both are kept and both
    // are put back.
    const QPalette originalTips = QToolTip::palette();
    for (const auto& [name, palette] : {std::pair{"light", Appearance::light()}, std::pair{"dark", Appearance::dark()}}) {
        // Applied before the controller exists, so the window is built in the appearance being
        // measured.
        Appearance::apply(palette);
        ManualScheduler scheduler;
        MemorySettingsStore settings;
        Preferences preferences(settings, "/tmp");
        bool granted = false;
        WelcomeWindowController controller({
            .icon = FakeIconSource::square(Qt::darkBlue),
            .trayIcon = FakeIconSource::square(Qt::darkGray),
            .scheduler = scheduler,
            .preferences = preferences,
            .isGranted = [&] { return granted; },
            .requestAccess = [] {},
            .openSystemSettings = [] {},
            .permissionChanged = [] {},
        });
        controller.show(false);
        // The element type is std::string so that the comparisons below compare text; with plain
        // literals they would compare pointers. The order is that of the flow, as each step starts
        // from the one before.
        for (const std::string step : {"explaining", "waiting", "granted"}) {
            if (step == "waiting") controller.view()->allowButton()->click();
            if (step == "granted") {
                granted = true;
                // The grant is noticed only by the periodic check, so the clock has to move one
                // interval before measuring.
                scheduler.advance(WelcomeWindowController::checkInterval);
            }
            QCoreApplication::processEvents();
            test::expectLegible(*controller.view(), std::string(name) + ", " + step);
        }
        // Closes this round's window before the next palette is applied and a new window is built.
        controller.window()->close();
    }
    QApplication::setPalette(original);
    QToolTip::setPalette(originalTips);
}

} // namespace
} // namespace ostrel
