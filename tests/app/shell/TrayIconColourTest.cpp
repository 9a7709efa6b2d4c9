// The tray icon's ink: chosen for the tray's own colours, its background or the desktop's preference,
// and always standing out; and the tray's background read from a picture of the icon on it.
#include "shell/TrayIconColour.h"

#include "EnsureQtApplication.h"
#include "panel/PanelStyle.h"
#include "status/MenuBarIcon.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace Colour = TrayIconColour;

// From the light background case to the light desktop one, the sources further down the order
// point to the other ink. The light background, for example, comes with a dark desktop and a dark
// palette, both asking for white, and must still give black.
TEST(TrayIconColourTest, TheInkComesFromTheTrayThenItsBackgroundThenTheDesktopThenThePalette) {
    const QColor light(236, 236, 236);
    const QColor dark(30, 30, 34);
    const struct {
        const char* what;
        TrayBackdrop backdrop;
        QColor window;
        QColor ink;
    } cases[] = {
        {"the tray's colour for icons wins", {.foreground = QColor(0, 90, 200), .background = light, .darkDesktop = true},
         light, QColor(0, 90, 200)},
        {"a light background, whatever the desktop says", {.background = light, .darkDesktop = true}, dark, Qt::black},
        {"a dark background, whatever the desktop says", {.background = dark, .darkDesktop = false}, light, Qt::white},
        {"a saturated blue panel", {.background = QColor(20, 60, 160)}, light, Qt::white},
        {"a yellow panel", {.background = QColor(240, 200, 40)}, dark, Qt::black},
        {"a dark desktop", {.darkDesktop = true}, light, Qt::white},
        {"a light desktop", {.darkDesktop = false}, dark, Qt::black},
        {"nothing known: a dark palette", {}, dark, Qt::white},
        {"nothing known: a light palette", {}, light, Qt::black},
    };
    for (const auto& c : cases) EXPECT_EQ(Colour::choose(c.backdrop, c.window), c.ink) << c.what;
}

TEST(TrayIconColourTest, OnAnyPlainBackgroundTheInkStandsOutAtLeastFourAndAHalfToOne) {
    // Greys from 0 to 255 in steps of 5 give 52 values, each used in three backgrounds. By the
    // WCAG formula, the contrasts of black and of white against one colour multiply to 21, so the
    // better of the two is at least about 4.58. The bar of 4.5 can thus be met throughout, but
    // near the middle only by picking the right ink.
    for (int grey = 0; grey <= 255; grey += 5) {
        for (const QColor& background : {QColor(grey, grey, grey), QColor(grey, 255 - grey, 128), QColor(255, grey, 0)}) {
            EXPECT_GE(PanelStyle::contrastRatio(Colour::choose({.background = background}, Qt::white), background), 4.5)
                << background.name().toStdString();
        }
    }
}

class TrayBackgroundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_app_shell_tests"); }

    // The icon drawn over a tray of `background`, as the screen would show it, with a tooltip-like
    // patch of another colour over one corner.
    static QImage shotOf(const QImage& icon, const QColor& background, bool patch = false) {
        // The shot has no alpha, like a real screen picture, so the bare places can't be told from
        // it alone; that takes the icon's own transparency.
        QImage shot(icon.size(), QImage::Format_RGB32);
        shot.fill(background);
        QPainter painter(&shot);
        painter.drawImage(0, 0, icon);
        // 25 pixels, nearly a tenth of the smallest icon's 256, and some of them may lie where the
        // icon is bare.
        if (patch) painter.fillRect(0, 0, 5, 5, Qt::magenta);
        return shot;
    }
};

TEST_F(TrayBackgroundTest, TheBackgroundIsReadWhereTheIconLeavesTheTrayBare) {
    for (const int size : {16, 22, 24, 32}) {
        for (const QColor& ink : {QColor(Qt::black), QColor(Qt::white)}) {
            const QImage icon = MenuBarIcon::render(true, size, 1.0, ink);
            for (const QColor& tray : {QColor(40, 44, 52), QColor(230, 230, 230), QColor(200, 40, 40)}) {
                // The match must be exact: half-transparent edge pixels blend ink and tray, so
                // mixing them into the answer would shift the colour.
                EXPECT_EQ(Colour::backgroundUnder(shotOf(icon, tray), icon), tray)
                    << size << " px, " << ink.name().toStdString() << " on " << tray.name().toStdString();
                // The patch must not be averaged in either; the colour that most bare pixels share
                // has to win.
                EXPECT_EQ(Colour::backgroundUnder(shotOf(icon, tray, true), icon), tray) << "a patch does not sway it";
            }
        }
    }
    // From here on no answer can be given, and the result must be empty, not a guessed colour. The
    // shot and the icon are compared pixel by pixel, so 20 by 20 against 22 by 22 is refused.
    const QImage icon = MenuBarIcon::render(false, 22, 1.0, Qt::black);
    EXPECT_FALSE(Colour::backgroundUnder(QImage(), icon)) << "no picture";
    EXPECT_FALSE(Colour::backgroundUnder(shotOf(icon, Qt::gray).scaled(20, 20), icon)) << "another size";
    // An icon opaque all over leaves no pixel where the tray shows through.
    QImage covered(22, 22, QImage::Format_ARGB32);
    covered.fill(Qt::black);
    EXPECT_FALSE(Colour::backgroundUnder(shotOf(icon, Qt::gray), covered)) << "nothing bare";
}

} // namespace
} // namespace ostrel
