#pragma once

// The real delegate on an X server, as the program wires it: the X11 clipboard and front application,
// the paste keystroke, the hot key and the history panel (its preview a plain label) with the panels'
// focus, and a history in a temporary home. The permissions and the notifier are fakes, the gesture is
// never installed, and the delegate's own calls run when the test lets time pass.

#include "AppDelegate.h"
#include "FakeNotifier.h"
#include "FakePermissions.h"
#include "ManualScheduler.h"
#include "TemporaryDirectory.h"
#include "clipboard/X11Pasteboard.h"
#include "panel/PanelFocus.h"
#include "paste/X11PasteKeystroke.h"
#include "settings/MemorySettingsStore.h"
#include "x11/X11FrontWindow.h"
#include "x11/X11Workspace.h"
#include "xdg/DesktopFileIndex.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

class X11DelegateFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    X11DelegateFixture();

    // Runs Qt's events and the calls due until `done` holds, for at most ten seconds.
    bool waitFor(const std::function<bool()>& done);
    // Launches and waits until the launch has run to its end.
    void launch();
    // The history's entries, newest first, as the store reads them.
    std::vector<ClipItem> items();
    // The entry of that title, if the history holds one.
    std::optional<ClipItem> stored(const std::string& title);

    TemporaryDirectory home;
    MemorySettingsStore settings;
    Preferences preferences{settings, home.path()};
    // Desktop files the test writes into `home/applications`.
    std::shared_ptr<DesktopFileIndex> desktopFiles;
    X11Pasteboard pasteboard;
    X11Workspace workspace{desktopFiles};
    ManualScheduler scheduler;
    FakePermissions permissions;
    X11FrontWindow frontWindow;
    PanelFocus panelFocus{frontWindow};
    X11PasteKeystroke keystroke;
    FakeNotifier notifier;
    AppDelegate delegate;
};

} // namespace ostrel::test
