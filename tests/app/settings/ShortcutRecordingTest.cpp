/*
 * Feeds key codes, modifier flags and key names to ShortcutRecording::record(), with no widget
 * involved, and reads back the message, the stored shortcut and the log of the on/off callback. A
 * combination is either refused with a blocked message while recording goes on, or saved, with or
 * without a warning, which ends the recording. The fixture starts recording before each test, so a
 * test that wants it idle stops it first. The message outlasts a recording: it stays after a stop
 * and goes at the next start.
 */
#include "settings/ShortcutRecording.h"

#include "FakeShortcutAvailability.h"
#include "keys/EventFlags.h"
#include "settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace F = EventFlags;
using Message = ShortcutRecording::Message;

constexpr std::uint16_t keyJ = 38, keyV = 9, keyQ = 12, keyT = 17, keyK = 40, keySpace = 49, keyDelete = 51, keyEscape = 53;

class ShortcutRecordingTest : public ::testing::Test {
protected:
    // The members are all built before this body runs, so recordingChanges already holds one true
    // when a test begins.
    ShortcutRecordingTest() { recording.start(); }

    MemorySettingsStore settings;
    Preferences preferences{settings, "/tmp"};
    // The desktop uses Super+J and Ctrl+Alt+T.
    ShortcutChecker checker{{{KeyCombo(keyJ, KeyModifiers::control()), "a shortcut of your desktop"},
                             {KeyCombo(keyT, KeyModifiers::command() | KeyModifiers::option()), "a shortcut of your desktop"}}};
    test::FakeShortcutAvailability availability;
    std::vector<bool> recordingChanges;
    // Declared last because it is built from the members above it; it is therefore also destroyed
    // before them. Its callback writes to recordingChanges, which has to exist by then.
    ShortcutRecording recording{preferences, checker, availability, [this](bool on) { recordingChanges.push_back(on); }};
};

TEST_F(ShortcutRecordingTest, EveryVerdictAsTheUserSeesIt) {
    struct Case {
        std::uint16_t keyCode;
        std::uint64_t flags;
        std::string name;
        // Empty when the combination is saved without a remark. The flag inside a Message is true
        // for a refusal and false for a warning.
        std::optional<Message> message;
        bool saved;
    };
    // Ctrl+Alt+T is in the checker's desktop list too, yet its note speaks of opening a terminal:
    // the more specific wording wins over the list's. Super+J gets the list's own words. The last
    // row adds Caps Lock and the function flag to many modifiers, and the verdict is still a
    // silent save.
    const std::vector<Case> cases{
        // Reserved by the built-in tables, by the desktop's settings, or held by another program.
        {keySpace, F::command, "Space",
         Message{"Ctrl+Space: Already used by input methods such as Fcitx to switch languages. Try another.", true}, false},
        {keySpace, F::option, "Space",
         Message{"Alt+Space: Already used by the desktop to open the window menu or search. Try another.", true}, false},
        {keyT, F::command | F::option, "T",
         Message{"Ctrl+Alt+T: Already used by the desktop to open a terminal. Try another.", true}, false},
        {keyJ, F::control, "J", Message{"Super+J: Already used by a shortcut of your desktop. Try another.", true}, false},
        {keyK, F::command | F::shift | F::option, "K",
         Message{"Ctrl+Alt+Shift+K: Already used by another application. Try another.", true}, false},
        // By the modifiers alone.
        {keyV, 0, "V", Message{"V: Needs Ctrl, Alt or Super, or it would type a letter. Try another.", true}, false},
        {keyV, F::shift, "V", Message{"Shift+V: Needs Ctrl, Alt or Super, or it would type a letter. Try another.", true}, false},
        {keyDelete, 0, "Backspace",
         Message{"Backspace: Needs Ctrl, Alt or Super, or it would type a letter. Try another.", true}, false},
        {keyQ, F::command, "Q",
         Message{"Ctrl+Q: Applications and terminals use Ctrl with one key for their own commands (Ctrl+C, Ctrl+V, Ctrl+Z\u2026). Try another.", true},
         false},
        {keyV, F::option, "V", Message{"Applications use Alt with a letter to open their menus (Alt+F for File), which this would replace.", false}, true},
        {keyV, F::option | F::shift, "V",
         Message{"Applications use Alt with a letter to open their menus (Alt+F for File), which this would replace.", false}, true},
        {keyK, F::control, "K",
         Message{"Desktops use Super with many keys for their own commands (Super+D, Super+L\u2026), and may take this one too.", false},
         true},
        {keyK, F::command | F::shift, "K",
         Message{"Many applications use Ctrl+Shift shortcuts (terminals copy and paste with Ctrl+Shift+C and Ctrl+Shift+V).", false},
         true},
        {keyV, F::command | F::option, "V", std::nullopt, true},
        {keyV, F::command | F::option | F::control | F::shift | F::capsLock | F::function, "V", std::nullopt, true},
    };
    // Taken means the key together with its exact modifiers: Super+K and Ctrl+Shift+K in the same
    // table are still saved.
    availability.taken = {{keyK, Shortcut::command | Shortcut::option | Shortcut::shift, "K"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.flags));
        // Clears what an earlier row saved; otherwise a refused row could not show that it stored
        // nothing.
        preferences.setShortcut(std::nullopt);
        // A saved row has ended the recording, and record() changes nothing while recording is
        // stopped.
        recording.start();
        recording.record(c.keyCode, c.flags, c.name);
        EXPECT_EQ(recording.message(), c.message);
        EXPECT_EQ(recording.recording(), !c.saved) << "a refused combination keeps recording";
        if (!c.saved) {
            EXPECT_EQ(preferences.shortcut(), std::nullopt);
            continue;
        }
        // The lines below read through the optional, so an empty one has to end the test here.
        ASSERT_TRUE(preferences.shortcut());
        EXPECT_EQ(preferences.shortcut()->keyCode, c.keyCode);
        EXPECT_EQ(preferences.shortcut()->key, c.name);
    }
}

TEST_F(ShortcutRecordingTest, TheStoredValueIsTheHotKeyMaskAndTheKeysName) {
    // Caps Lock is passed in but missing from the stored mask below, which keeps the four
    // modifiers.
    recording.record(keyK, F::command | F::option | F::control | F::shift | F::capsLock, "K");
    EXPECT_EQ(preferences.shortcut(),
              (Shortcut{keyK, Shortcut::command | Shortcut::option | Shortcut::control | Shortcut::shift, "K"}));
    EXPECT_EQ(preferences.shortcut()->display(), "Ctrl+Alt+Shift+Super+K");
    // Written through in the stored form.
    EXPECT_TRUE(settings.value(Preferences::Key::shortcut));
    // The true comes from the fixture's start, the false from the save.
    EXPECT_EQ(recordingChanges, (std::vector<bool>{true, false}));
    // Only combinations that could be stored were asked about.
    EXPECT_EQ(availability.asked.size(), 1u);
}

TEST_F(ShortcutRecordingTest, EscapeStopsWithAnyModifiersAndChangesNothing) {
    preferences.setShortcut(Shortcut{keyK, Shortcut::command | Shortcut::option, "K"});
    // V without modifiers is refused, which puts up the red note that Escape must then leave in
    // place.
    recording.record(keyV, 0, "V");
    const auto refused = recording.message();
    ASSERT_TRUE(refused && refused->blocked);
    recording.record(keyEscape, F::command, "Esc");
    EXPECT_FALSE(recording.recording());
    EXPECT_EQ(recording.message(), refused) << "the red note stays until the next start";
    EXPECT_EQ(preferences.shortcut(), (Shortcut{keyK, Shortcut::command | Shortcut::option, "K"}));
    // Keys after recording stopped change nothing.
    recording.record(keyV, F::command | F::option, "V");
    EXPECT_EQ(preferences.shortcut()->key, "K");
    recording.start();
    EXPECT_EQ(recording.message(), std::nullopt);
}

TEST_F(ShortcutRecordingTest, StoppingByHandKeepsTheNoteAndSavesNothing) {
    // Ctrl+Shift+K is saved with a warning, so recording has already ended before anything is
    // stopped by hand.
    recording.record(keyK, F::command | F::shift, "K");
    const auto warned = recording.message();
    ASSERT_TRUE(warned && !warned->blocked);
    EXPECT_FALSE(recording.recording());
    recording.start();
    EXPECT_FALSE(recording.message());
    recording.stop();
    recording.stop();
    // Two stops give one report. The log reads true (fixture), false (K saved), true (second
    // start), false (first stop); a stop while already idle adds nothing.
    EXPECT_EQ(recordingChanges, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(preferences.shortcut()->key, "K");
}

TEST_F(ShortcutRecordingTest, ComingIntoViewShowsOnlyAWarningOfTheStoredShortcut) {
    recording.stop();
    const std::vector<std::pair<std::optional<Shortcut>, std::optional<Message>>> cases{
        {std::nullopt, std::nullopt},
        {Shortcut{keyV, Shortcut::command | Shortcut::option, "V"}, std::nullopt},
        {Shortcut{keyV, Shortcut::option, "V"},
         Message{"Applications use Alt with a letter to open their menus (Alt+F for File), which this would replace.", false}},
        // Now blocked (the desktop took it meanwhile): no note at all.
        {Shortcut{keyT, Shortcut::command | Shortcut::option, "T"}, std::nullopt},
        {Shortcut{keyV, 0, "V"}, std::nullopt},
    };
    // The rows share one recording and their order matters: the warning for Alt+V is up when the
    // blocked Ctrl+Alt+T follows, so after appear() an old note must be gone, not merely no new
    // one added.
    for (const auto& [stored, message] : cases) {
        preferences.setShortcut(stored);
        recording.appear();
        EXPECT_EQ(recording.message(), message) << (stored ? stored->display() : "none");
    }
}

} // namespace
} // namespace ostrel
