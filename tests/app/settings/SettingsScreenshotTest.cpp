// Pictures of the settings window for people to look at, each section and the whole window, in the
// light and the dark appearance, written to build/test-output (outside the repository), with the
// contrast of every text, symbol and check box measured on them.
#include "SettingsWorld.h"

#include "../ContrastMeasure.h"
#include "Screenshots.h"
#include "panel/PanelStyle.h"
#include "settings/FormSection.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"
#include "settings/ShortcutRecorder.h"
#include "window/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(SettingsScreenshotTest, WritesEverySectionInLightAndDarkEveryTextAndCheckBoxLegible) {
    const QString outputFolder = QStringLiteral(OSTREL_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(outputFolder));
    const QPalette original = QApplication::palette();
    const std::pair<const char*, QPalette> palettes[] = {{"light", Appearance::light()}, {"dark", Appearance::dark()}};
    const char* sectionNames[] = {"general", "history", "converter", "privacy", "welcome"};

    for (const auto& [paletteName, palette] : palettes) {
        SCOPED_TRACE(paletteName);
        QApplication::setPalette(palette);
        test::SettingsWorld world;
        // Every row that can show: a shortcut with its warning, input access missing, a folder,
        // a clipboard the desktop asks about, statistics and two ignored applications; check boxes on
        // (pasting) and off (pausing, the login item).
        world.preferences.setOpenMethod(OpenMethod::shortcut);
        world.preferences.setShortcut(Shortcut{40, Shortcut::command | Shortcut::shift, "K"});
        world.preferences.setConverterSaveLocation(ConverterSaveLocation::folder);
        world.preferences.setIgnoredApps({{"org.keepassxc.KeePassXC", "KeePassXC"}, {"org.example.Bank", "My Bank"}});
        world.iconSource.installed = {"org.keepassxc.KeePassXC"};
        world.status.setAccessibilityGranted(false);
        world.status.setClipboardAccess(ClipboardAccess::ask);
        world.status.setStats({12'840, 73'400'000, 12});
        SettingsView* view = nullptr;
        SettingsWindowController controller([&]() -> std::unique_ptr<QWidget> {
            auto made = std::make_unique<SettingsView>(world.services());
            view = made.get();
            return made;
        });
        controller.show();
        ASSERT_NE(view, nullptr);
        // Layouts settle in the event loop, as they do before anything is painted on screen.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(view->sections().size(), 5u);

        // The whole form, also what the window scrolls out of sight on a small screen.
        const QImage whole = view->grab().toImage();
        ASSERT_TRUE(test::writePicture(whole, outputFolder + QStringLiteral("/settings-%1.png").arg(QLatin1String(paletteName))));
        EXPECT_TRUE(test::inTheLookOf(whole, palette));
        std::vector<QImage> sections;
        for (std::size_t i = 0; i < view->sections().size(); ++i) {
            SCOPED_TRACE(sectionNames[i]);
            FormSection* section = view->sections()[i];
            const QImage picture = section->grab().toImage();
            const QString file =
                outputFolder + QStringLiteral("/settings-%1-%2.png").arg(QLatin1String(sectionNames[i]), QLatin1String(paletteName));
            ASSERT_TRUE(test::writePicture(picture, file)) << file.toStdString();
            // The section is in the form's picture where it lies.
            const QRect place(section->mapTo(view, QPoint(0, 0)), section->size());
            EXPECT_EQ(whole.copy(place).convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
            sections.push_back(picture);
        }
        EXPECT_TRUE(test::allDiffer(sections)) << "every section shows differently";

        ASSERT_TRUE(view->recorder()->note()->isVisible()) << "the shortcut's orange note";
        test::expectLegible(*view, paletteName);

        // The texts that are not the primary colour keep their contrast on the rows.
        const QPalette& colours = view->palette();
        const QColor rows = FormSection::background(colours);
        EXPECT_GE(PanelStyle::contrastRatio(FormSection::secondaryText(colours), rows), PanelStyle::textContrast);
        EXPECT_GE(PanelStyle::contrastRatio(view->clearButton()->palette().color(QPalette::ButtonText),
                                            colours.color(QPalette::Button)),
                  PanelStyle::textContrast);
    }
    QApplication::setPalette(original);
}

} // namespace
} // namespace ostrel
