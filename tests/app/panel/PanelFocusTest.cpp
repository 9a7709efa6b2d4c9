/*
 * Checks which window gets the activation back when a panel closes, using a fake desktop that
 * records activations instead of a real window system. A test sets the active window, calls
 * opening() to get a note of the window in front, changes the active window as a user or window
 * manager would, and passes the note to closing(). The openings and closings must be paired,
 * because PanelFocus remembers open panels and a handed-over note between calls.
 */
#include "FakeFrontWindow.h"
#include "panel/PanelFocus.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using Window = FrontWindow::Window;
using Activations = std::vector<Window>;

constexpr Window editor = 0x2a00007;
constexpr Window browser = 0x3100004;
constexpr Window historyPanel = 0x1e00011;
constexpr Window statusPanel = 0x1e00020;

class PanelFocusTest : public ::testing::Test {
protected:
    // Both panels count as the program's own windows, which is what keeps opening() from noting
    // them.
    PanelFocusTest() { desktop.own = {historyPanel, statusPanel}; }

    // Declared before `focus`, which is constructed from it.
    FakeFrontWindow desktop;
    PanelFocus focus{desktop};
};

TEST_F(PanelFocusTest, APanelGivesTheActivationBackToTheWindowInFrontWhenItOpenedUnlessTheUserWentElsewhere) {
    struct Case {
        const char* what;
        std::optional<Window> activeAtClose;
        bool giveBack;
        Activations activations;
    };
    const Case cases[] = {
        {"the panel is active", historyPanel, true, {editor}},
        {"nothing is active", std::nullopt, true, {editor}},
        {"the window is active again already", editor, true, {}},
        {"the user went to another window", browser, true, {}},
        {"the close leaves the activation alone", historyPanel, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one fixture, so activations recorded by the case before must go first.
        desktop.activations.clear();
        desktop.activeWindow = editor;
        const auto noted = focus.opening();
        EXPECT_EQ(noted, editor);
        desktop.activeWindow = c.activeAtClose;
        focus.closing(noted, c.giveBack);
        EXPECT_EQ(desktop.activations, c.activations);
    }
}

TEST_F(PanelFocusTest, AWindowOfThisProgramIsNeverNotedAPanelOpenedOverAnotherTakesItsNote) {
    desktop.activeWindow = historyPanel;
    const auto alone = focus.opening();
    EXPECT_EQ(alone, std::nullopt) << "one of ours in front, and no panel open";
    focus.closing(alone, true);
    EXPECT_TRUE(desktop.activations.empty());

    desktop.activeWindow = editor;
    const auto status = focus.opening();
    desktop.activeWindow = statusPanel;
    // The window in front is one of ours, so the note has to come from the status panel, which is
    // still open.
    const auto history = focus.opening();
    EXPECT_EQ(history, editor) << "the history panel opened while the status panel is in front";
    focus.closing(status, false); // the status panel lost the activation to the history panel
    desktop.activeWindow = historyPanel;
    focus.closing(history, true);
    EXPECT_EQ(desktop.activations, Activations{editor});

    desktop.activeWindow = statusPanel;
    EXPECT_EQ(focus.opening(), std::nullopt) << "no panel open any more: nothing noted";
}

TEST_F(PanelFocusTest, AHandedOverNoteGoesToTheNextPanelWhateverIsActiveThenAndOnlyToIt) {
    desktop.activeWindow = editor;
    const auto status = focus.opening();
    focus.closing(status, false);
    focus.handOver(status);
    desktop.activeWindow = browser; // the window manager activated another window meanwhile
    const auto history = focus.opening();
    EXPECT_EQ(history, editor);
    focus.closing(history, false);
    EXPECT_EQ(focus.opening(), browser) << "the hand-over is used once";
    // The opening() inside the expectation above also counts as an opened panel, so it is closed
    // here before the next hand-over is tried.
    focus.closing(browser, false);

    focus.handOver(editor);
    focus.closing(std::nullopt, false);
    EXPECT_EQ(focus.opening(), browser) << "a closing ends a hand-over no panel took";
}

} // namespace
} // namespace ostrel::test
