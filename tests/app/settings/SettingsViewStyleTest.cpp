// Contrast of every text, symbol and check box of the settings window, measured on pictures of it drawn
// in the light and the dark appearance.
#include "SettingsWorld.h"

#include "../ContrastMeasure.h"
#include "Appearance.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"

#include <QApplication>
#include <QCheckBox>
#include <QToolTip>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(SettingsViewStyleTest, EveryTextSymbolAndCheckBoxIsLegibleInBothAppearances) {
    const QPalette original = QApplication::palette();
    const QPalette originalTips = QToolTip::palette();
    for (const auto& [name, palette] : {std::pair{"light", Appearance::light()}, std::pair{"dark", Appearance::dark()}}) {
        const std::string appearance = name;
        Appearance::apply(palette);
        test::SettingsWorld world;
        // Every row that can show: the shortcut with an orange note, input access missing, a folder, a
        // clipboard the desktop asks about, statistics, ignored applications; check boxes on and off.
        world.preferences.setOpenMethod(OpenMethod::shortcut);
        world.preferences.setShortcut(Shortcut{40, Shortcut::command | Shortcut::shift, "K"});
        world.preferences.setConverterSaveLocation(ConverterSaveLocation::folder);
        world.preferences.setIgnoredApps({{"org.keepassxc.KeePassXC", "KeePassXC"}, {"org.example.Bank", "My Bank"}});
        world.preferences.setPasteDirectly(true);
        world.preferences.setPaused(false);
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
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        int checked = 0, unchecked = 0;
        for (const QCheckBox* box : view->findChildren<QCheckBox*>()) (box->isChecked() ? checked : unchecked) += 1;
        ASSERT_GT(checked, 0);
        ASSERT_GT(unchecked, 0);
        test::expectLegible(*view, appearance);
    }
    QApplication::setPalette(original);
    QToolTip::setPalette(originalTips);
}

} // namespace
} // namespace ostrel
