#pragma once

#include "FakeFrontWindow.h"
#include "HistoryModelFixture.h"
#include "QtPrinters.h"
#include "panel/HistoryPanel.h"
#include "panel/HistoryPanelController.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"

#include <QLabel>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>
#include <vector>

namespace ostrel::test {

// The history world with the preferences and the panel's controller over it; the preview pane is a
// plain label. `accessDenied` answers what the test sets. The controller notes the window in front on a
// fake desktop, whose active window is none until the test sets one.
class PanelWorld : public HistoryWorld {
public:
    PanelWorld()
        : preferences(settings, "/tmp"),
          controller(
              model, preferences, [this] { return accessDenied; },
              [](HistoryModel&, QWidget* parent) { return new QLabel(QStringLiteral("preview"), parent); }, &focus,
              [this](std::optional<FrontWindow::Window> front) {
                  noted.push_back(front);
                  shownWhenNoted = controller.panel().isVisible();
              }) {
        model.setOnChoose([this](const ClipItem& item, PasteMode mode) { chosen.push_back({item.title, mode}); });
    }

    // Opens the panel through the controller, waits until it is the active window and lets the first
    // load finish.
    void openPanel() {
        controller.open();
        if (QWindow* window = controller.panel().windowHandle()) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        settleWithPreview();
    }

    struct Choice {
        std::string title;
        PasteMode mode;
        bool operator==(const Choice&) const = default;
    };

    MemorySettingsStore settings;
    Preferences preferences;
    bool accessDenied = false;
    std::vector<Choice> chosen;
    FakeFrontWindow desktop;
    PanelFocus focus{desktop};
    // The window noted in front at each opening, and whether the panel showed already then.
    std::vector<std::optional<FrontWindow::Window>> noted;
    bool shownWhenNoted = false;
    HistoryPanelController controller;
};

} // namespace ostrel::test
