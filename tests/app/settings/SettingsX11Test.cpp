// The settings window with the real delegate on an X server: a shortcut recorded in the window opens the
// history panel when another client presses it, and an application added to the ignored list has its
// copies left out from then on.
#include "CaptureLog.h"
#include "ClipboardOwnerProcess.h"
#include "FakeInput.h"
#include "FakeLoginItem.h"
#include "X11DelegateFixture.h"
#include "X11Focus.h"
#include "keys/X11ShortcutAvailability.h"
#include "panel/preview/IconCache.h"
#include "scheduling/QtScheduler.h"
#include "settings/ApplicationChooser.h"
#include "settings/IgnoredAppsList.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"
#include "settings/ShortcutRecorder.h"
#include "window/WindowPlacement.h"
#include "x11/X11AppWindows.h"
#include "x11/XcbConnection.h"
#include "x11/XcbPointer.h"
#include "xdg/ThemeIconSource.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using test::CaptureLog;

class SettingsX11Test : public test::X11DelegateFixture {
protected:
    SettingsX11Test() {
        std::filesystem::create_directories(home.path() / "applications");
        std::ofstream(home.path() / "applications/org.example.Editor.desktop")
            << "[Desktop Entry]\nType=Application\nExec=true\nName=Example Editor\nStartupWMClass=Editor\n";
    }

    // Shows the settings window and waits until it holds the keyboard focus, and Qt knows it is active.
    SettingsView& openSettings() {
        settingsWindow.show();
        EXPECT_TRUE(test::waitUntilFocused(static_cast<xcb_window_t>(settingsWindow.window()->winId())))
            << test::describeFocus();
        EXPECT_TRUE(waitFor([this] { return settingsWindow.window()->isActiveWindow(); }));
        return *view;
    }

    void pressCombo(std::initializer_list<std::uint32_t> modifiers, std::uint32_t key) {
        for (const auto m : modifiers) input.press(m);
        input.tap(key);
        for (const auto m : modifiers) input.release(m);
    }

    // Opens the settings and adds the application of that name in the chooser, which is modal: it is
    // picked once the chooser lists it.
    bool ignoreThroughTheChooser(const QString& name) {
        SettingsView& settingsView = openSettings();
        bool picked = false;
        QTimer picker;
        QObject::connect(&picker, &QTimer::timeout, [&] {
            auto* chooser = qobject_cast<ApplicationChooser*>(QApplication::activeModalWidget());
            if (chooser == nullptr) return;
            const auto matches = chooser->list()->findItems(name, Qt::MatchExactly);
            if (matches.isEmpty()) return;
            matches.front()->setSelected(true);
            chooser->addButton()->click();
            picked = true;
            picker.stop();
        });
        picker.start(50);
        settingsView.ignoredApps()->addButton()->click();
        return picked;
    }

    // A program of that window class copies a first text, recorded under `recordedAs`; the user adds it
    // in the chooser, which offers it as `offeredAs`. Its next copy is left out (the program is not even
    // asked for its targets); one from elsewhere, made after it, is recorded.
    struct Ignoring {
        const char* windowClass;
        const char* firstCopy;
        const char* nextCopy;
        std::string recordedAs;
        QString offeredAs;
        IgnoredApp ignored;
    };
    void expectLeftOutOnceIgnored(const Ignoring& program) {
        ASSERT_NO_FATAL_FAILURE(launch());
        const auto copy = [&](const char* windowClass, const char* text) {
            owner.emplace(QStringList{"--show", "--class", windowClass, "--target", QStringLiteral("UTF8_STRING=") + text});
            return owner->ready();
        };
        ASSERT_TRUE(copy(program.windowClass, program.firstCopy));
        std::optional<ClipItem> first;
        ASSERT_TRUE(waitFor([&] { return (first = stored(program.firstCopy)).has_value(); }));
        EXPECT_EQ(first->source.bundleID, program.recordedAs);

        ASSERT_TRUE(ignoreThroughTheChooser(program.offeredAs));
        EXPECT_EQ(preferences.ignoredApps(), std::vector<IgnoredApp>{program.ignored});
        settingsWindow.window()->close();

        const CaptureLog log;
        ASSERT_TRUE(copy(program.windowClass, program.nextCopy));
        ASSERT_TRUE(waitFor([&] { return log.says(QStringLiteral("not recorded: a sensitive type or an ignored application")); }))
            << "the program never looked at the copy";
        ASSERT_TRUE(copy("other,Other", "from another program"));
        ASSERT_TRUE(waitFor([&] { return stored("from another program").has_value(); }));
        EXPECT_FALSE(stored(program.nextCopy)) << "copies of an ignored application are not recorded";
    }

    // Whether another client can take the keyboard now: it tries on a connection of its own, and lets go
    // at once when it could.
    bool othersCanGrabTheKeyboard() {
        xcb_connection_t* c = other.get();
        XcbPointer<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 0, other.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
        const bool took = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        if (took) {
            xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
            XcbPointer<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        }
        return took;
    }

    // A desktop panel along the bottom edge of the screen, `height` high, that the window manager keeps
    // out of the work area.
    xcb_window_t makeBottomPanel(const QRect& screen, int height) {
        xcb_connection_t* c = other.get();
        const xcb_window_t panel = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, panel, other.root(), static_cast<std::int16_t>(screen.left()),
                          static_cast<std::int16_t>(screen.bottom() + 1 - height), static_cast<std::uint16_t>(screen.width()),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t dock = other.atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, other.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
        const std::uint32_t strut[12] = {0, 0, 0, static_cast<std::uint32_t>(height), 0, 0, 0, 0, 0, 0,
                                         static_cast<std::uint32_t>(screen.left()), static_cast<std::uint32_t>(screen.right())};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, other.atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                            12, strut);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, other.atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
        xcb_map_window(c, panel);
        xcb_flush(c);
        return panel;
    }

    XcbConnection other;
    ThemeIconSource iconSource{*desktopFiles};
    IconCache icons{iconSource};
    QtScheduler chooserScheduler;
    X11AppWindows chooserWindows;
    test::FakeLoginItem login;
    X11ShortcutAvailability availability;
    SettingsView* view = nullptr;
    SettingsWindowController settingsWindow{[this]() -> std::unique_ptr<QWidget> {
        auto made = std::make_unique<SettingsView>(SettingsServices{
            .preferences = preferences,
            .status = delegate.status(),
            .loginItem = login,
            .shortcutAvailability = availability,
            .icons = icons,
            .clearHistory = [this] { delegate.clearHistory(); },
            .showWelcome = nullptr,
            .askForAccess = nullptr,
            .openPrivacySettings = nullptr,
            .holdHotKey = [this](bool held) { delegate.holdHotKey(held); },
            .chooseFolder = nullptr,
            .chooseApplications =
                [this](QWidget* parent) {
                    return ApplicationChooser::choose(
                        ApplicationChooser::Services{
                            .index = *desktopFiles,
                            .icons = icons,
                            .scheduler = chooserScheduler,
                            .windows = chooserWindows,
                            .historySources = ApplicationChooser::historySourcesOf(delegate.store()),
                            .chooseProgram = nullptr,
                            .currentDesktops = "",
                            .searchPath = "",
                        },
                        parent);
                },
        });
        view = made.get();
        return made;
    }};
    test::FakeInput input;
    std::optional<test::ClipboardOwnerProcess> owner;
};

TEST_F(SettingsX11Test, ARecordedShortcutPressedByAnotherClientOpensTheHistoryPanel) {
    preferences.setOpenMethod(OpenMethod::shortcut);
    preferences.setShortcut(Shortcut{40, Shortcut::command | Shortcut::option, "K"});
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(delegate.hotKey()->isRegistered());

    SettingsView& settingsView = openSettings();
    ShortcutRecorder& recorder = *settingsView.recorder();
    ASSERT_TRUE(settingsView.shortcutRow()->isVisible());
    EXPECT_EQ(recorder.button()->text(), "Ctrl+Alt+K");
    recorder.button()->click();
    ASSERT_TRUE(recorder.recording().recording());
    EXPECT_FALSE(delegate.hotKey()->isRegistered()) << "released while recording";

    // A plain letter is refused; the old hot key reaches the recorder instead of opening the panel.
    pressCombo({}, XK_m);
    ASSERT_TRUE(waitFor([&] { return recorder.note()->isVisible(); }));
    EXPECT_EQ(recorder.note()->text().toStdString(), "M: Needs Ctrl, Alt or Super, or it would type a letter. Try another.");
    const std::size_t writes = settings.writes().size();
    pressCombo({XK_Control_L, XK_Alt_L}, XK_k);
    ASSERT_TRUE(waitFor([&] { return !recorder.recording().recording(); }));
    EXPECT_EQ(settings.writes().size(), writes + 1) << "the recorder stored the combination again";
    EXPECT_FALSE(delegate.panel()->isOpen());
    ASSERT_TRUE(waitFor([&] { return delegate.hotKey()->isRegistered(); }));

    recorder.button()->click();
    ASSERT_TRUE(recorder.recording().recording());
    pressCombo({XK_Control_L, XK_Alt_L}, XK_j);
    ASSERT_TRUE(waitFor([&] { return !recorder.recording().recording(); }));
    EXPECT_EQ(preferences.shortcut(), (Shortcut{38, Shortcut::command | Shortcut::option, "J"}));
    EXPECT_EQ(recorder.button()->text(), "Ctrl+Alt+J");
    EXPECT_FALSE(delegate.panel()->isOpen());
    ASSERT_TRUE(waitFor([&] { return delegate.hotKey()->isRegistered(); }));

    // The new combination is held on the root window, the old one is free again.
    EXPECT_TRUE(availability.isTaken(Shortcut{38, Shortcut::command | Shortcut::option, "J"}));
    EXPECT_FALSE(availability.isTaken(Shortcut{40, Shortcut::command | Shortcut::option, "K"}));

    // Another client presses the new shortcut: the panel opens.
    settingsWindow.window()->close();
    pressCombo({XK_Control_L, XK_Alt_L}, XK_j);
    EXPECT_TRUE(waitFor([&] { return delegate.panel()->isOpen(); }));
    delegate.panel()->close();
}

// While the recorder records it holds the keyboard, so the combinations the window manager binds
// (openbox closes a window on Alt+F4 and runs a screenshot tool on Print) reach it and are judged; it
// lets go when it stops, when its window closes and when another window takes the focus.
TEST_F(SettingsX11Test, TheRecorderHoldsTheKeyboardWhileItRecords) {
    preferences.setOpenMethod(OpenMethod::shortcut);
    ASSERT_NO_FATAL_FAILURE(launch());
    ShortcutRecorder* recorder = openSettings().recorder();
    ASSERT_TRUE(othersCanGrabTheKeyboard()) << "nobody holds it before recording";

    recorder->button()->click();
    ASSERT_TRUE(recorder->recording().recording());
    EXPECT_TRUE(waitFor([&] { return !othersCanGrabTheKeyboard(); })) << "held while recording";
    pressCombo({}, XK_Print);
    ASSERT_TRUE(waitFor([&] { return recorder->note()->isVisible(); })) << "Print never reached the recorder";
    EXPECT_EQ(recorder->note()->text().toStdString(), "Print: Ostrel cannot use this key for its shortcut. Try another.");
    EXPECT_TRUE(recorder->recording().recording());

    // The window manager's own combination is judged, and refused as taken.
    pressCombo({XK_Alt_L}, XK_F4);
    ASSERT_TRUE(waitFor([&] { return recorder->note()->text().startsWith(QStringLiteral("Alt+F4: ")); }))
        << "Alt+F4 never reached the recorder: " << recorder->note()->text().toStdString();
    EXPECT_TRUE(recorder->note()->text().endsWith(QStringLiteral(" Try another.")));
    EXPECT_TRUE(recorder->recording().recording());
    EXPECT_FALSE(preferences.shortcut());
    EXPECT_TRUE(settingsWindow.window()->isVisible()) << "the window manager never saw Alt+F4";

    // A combination that is free is saved, and the keyboard let go.
    pressCombo({XK_Control_L, XK_Alt_L}, XK_j);
    ASSERT_TRUE(waitFor([&] { return !recorder->recording().recording(); }));
    EXPECT_EQ(preferences.shortcut(), (Shortcut{38, Shortcut::command | Shortcut::option, "J"}));
    EXPECT_TRUE(waitFor([&] { return othersCanGrabTheKeyboard(); })) << "let go once saved";

    // Closing the window ends the recording and lets go.
    recorder->button()->click();
    ASSERT_TRUE(waitFor([&] { return !othersCanGrabTheKeyboard(); }));
    settingsWindow.window()->close();
    EXPECT_TRUE(waitFor([&] { return !recorder->recording().recording() && othersCanGrabTheKeyboard(); }));

    // So does a click that gives another window the focus.
    QWidget elsewhere;
    elsewhere.setGeometry(40, 80, 200, 150);
    elsewhere.show();
    ASSERT_TRUE(waitFor([&] { return elsewhere.windowHandle() != nullptr && elsewhere.windowHandle()->isExposed(); }));
    recorder = openSettings().recorder();
    recorder->button()->click();
    ASSERT_TRUE(waitFor([&] { return !othersCanGrabTheKeyboard(); }));
    const QPoint centre = elsewhere.mapToGlobal(elsewhere.rect().center());
    input.moveTo(static_cast<std::int16_t>(centre.x()), static_cast<std::int16_t>(centre.y()));
    input.click(1);
    ASSERT_TRUE(waitFor([&] { return test::isFocused(static_cast<xcb_window_t>(elsewhere.winId())); })) << test::describeFocus();
    EXPECT_TRUE(waitFor([&] { return !recorder->recording().recording() && othersCanGrabTheKeyboard(); }));
    settingsWindow.window()->close();
}

// Under a bottom panel that leaves room for the form without its "Shortcut" row but not with it, the
// window fits the work area at first and, as the row makes it taller, stays inside it, its frame
// included, scrolling the form.
TEST_F(SettingsX11Test, TheWindowStaysInsideTheWorkAreaWhenTheShortcutRowMakesItTaller) {
    ASSERT_NO_FATAL_FAILURE(launch());
    QWidget* window = (openSettings(), settingsWindow.window());
    ASSERT_TRUE(waitFor([&] { return frameIsKnown(*window); }));
    // How tall the window is with its frame, without and with the row, on the whole screen.
    const int frame = frameHeight(*window);
    const int without = window->height();
    preferences.setOpenMethod(OpenMethod::shortcut);
    ASSERT_TRUE(waitFor([&] { return window->height() > without; }));
    const int with = window->height();
    preferences.setOpenMethod(OpenMethod::tripleCommand);
    ASSERT_TRUE(waitFor([&] { return window->height() == without; }));
    window->close();

    QScreen& screen = *QGuiApplication::primaryScreen();
    const int roomy = without + frame + (with - without) / 2;
    const xcb_window_t panel = makeBottomPanel(screen.geometry(), screen.geometry().height() - roomy);
    ASSERT_TRUE(waitFor([&] { return screen.availableGeometry().height() == roomy; }))
        << "the work area is " << screen.availableGeometry().height() << " high";
    const QRect area = screen.availableGeometry();
    openSettings();
    ASSERT_TRUE(waitFor([&] { return frameIsKnown(*window) && area.contains(window->frameGeometry()); }))
        << "shown at " << window->frameGeometry().top() << " to " << window->frameGeometry().bottom();
    preferences.setOpenMethod(OpenMethod::shortcut);
    ASSERT_TRUE(waitFor([&] { return window->height() > without; }));
    EXPECT_TRUE(waitFor([&] { return area.contains(window->frameGeometry()); }))
        << "the frame runs from " << window->frameGeometry().top() << " to " << window->frameGeometry().bottom()
        << ", the work area from " << area.top() << " to " << area.bottom();
    EXPECT_EQ(window->height() + frame, area.height()) << "as tall as the work area, the form scrolling";
    window->close();
    xcb_destroy_window(other.get(), panel);
    xcb_flush(other.get());
}

TEST_F(SettingsX11Test, AnApplicationAddedToTheIgnoredListIsNoLongerRecorded) {
    // The editor's copies are recorded under its desktop-file id, as the chooser names it.
    expectLeftOutOnceIgnored({.windowClass = "editor,Editor",
                              .firstCopy = "before ignoring",
                              .nextCopy = "after ignoring",
                              .recordedAs = "org.example.Editor",
                              .offeredAs = QStringLiteral("Example Editor"),
                              .ignored = {"org.example.Editor", "Example Editor"}});
}

// A program without a desktop file is recorded by its window's class; the chooser offers it by that
// name, from the history and from its open window, and ignoring it leaves its next copy out.
TEST_F(SettingsX11Test, AnApplicationWithoutADesktopFileIsOfferedAndIgnoredByTheNameCaptureGivesIt) {
    expectLeftOutOnceIgnored({.windowClass = "scratchpad,Scratchpad",
                              .firstCopy = "a first note",
                              .nextCopy = "a second note",
                              .recordedAs = "Scratchpad",
                              .offeredAs = QStringLiteral("Scratchpad"),
                              .ignored = {"Scratchpad", "Scratchpad"}});
}

} // namespace
} // namespace ostrel
