// The welcome window alone, as the developer preview keys set it up.
#include "shell/WelcomePreview.h"

#include "FakeIconSource.h"
#include "ManualScheduler.h"
#include "settings/MemorySettingsStore.h"
#include "status/MenuBarIcon.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Step = WelcomeFlow::Step;
using namespace std::chrono_literals;

// One write of the preview together with its flush flag. The defaulted comparison lets whole lists
// of lines be checked at once.
struct Line {
    std::string text;
    bool flushed;
    bool operator==(const Line&) const = default;
};

class WelcomePreviewTest : public ::testing::Test {
protected:
    std::unique_ptr<WelcomeWindowController> start(PreviewOptions options) {
        // The writer captures the fixture, whose lines outlive the controllers because those are
        // locals of the tests.
        DeveloperPreviews previews{.options = std::move(options),
                                   .write = [this](std::string_view text, bool flush) { lines.push_back({std::string(text), flush}); },
                                   .appIcon = FakeIconSource::square(Qt::darkBlue)};
        return startWelcomePreview(previews, scheduler, preferences);
    }

    ManualScheduler scheduler;
    MemorySettingsStore settings;
    // Holds on to the settings store, so it is declared after it.
    Preferences preferences{settings, "/tmp"};
    std::vector<Line> lines;
};

TEST_F(WelcomePreviewTest, TheWindowShowsWithItsNumberFlushedAndAsksNothingOfTheDesktop) {
    auto welcome = start({.welcome = true});
    ASSERT_NE(welcome->window(), nullptr);
    EXPECT_TRUE(welcome->window()->isVisible());
    EXPECT_EQ(welcome->model().flow().step(), Step::explaining);
    ASSERT_EQ(lines.size(), 1u);
    // The window number is written with the flush flag set; the lines that the two buttons add
    // below are not.
    EXPECT_EQ(lines[0], (Line{"window " + std::to_string(welcome->window()->winId()), true}));
    EXPECT_NE(welcome->window()->winId(), 0u);

    // This click also moves the flow from explaining to waiting, the step checked at the end.
    welcome->view()->allowButton()->click();
    welcome->view()->openSettingsButton()->click();
    EXPECT_EQ(lines, (std::vector<Line>{lines[0], {"would ask your desktop for input access", false},
                                        {"would open the desktop's settings", false}}));
    // Time passes only in the manual scheduler, so a minute costs nothing.
    scheduler.advance(60s);
    EXPECT_EQ(welcome->model().flow().step(), Step::waiting) << "never granted without a key saying so";
}

TEST_F(WelcomePreviewTest, TheTrayRowShowsTheTrayIconItself) {
    auto welcome = start({.welcome = true});
    const QLabel* mark = welcome->view()->trayMark();
    // The expected icon is drawn at the label's own pixel ratio; at another ratio the two images
    // would differ in size.
    const qreal dpr = mark->devicePixelRatioF();
    EXPECT_EQ(mark->pixmap().toImage(), MenuBarIcon::image().pixmap(QSize(24, 24), dpr).toImage())
        << "not the program's icon";
}

TEST_F(WelcomePreviewTest, ThePermissionIsGrantedAsTheKeysSay) {
    auto granted = start({.welcome = true, .welcomeGranted = true});
    EXPECT_EQ(granted->model().flow().step(), Step::granted) << "at once";

    // Counts from the start of the preview: still waiting at 4 seconds, granted at 4 + 1 = 5.
    auto waiting = start({.welcome = true, .welcomeGrantAfter = 5, .welcomeWaiting = true});
    EXPECT_EQ(waiting->model().flow().step(), Step::waiting);
    scheduler.advance(4s);
    EXPECT_EQ(waiting->model().flow().step(), Step::waiting);
    scheduler.advance(1s);
    EXPECT_EQ(waiting->model().flow().step(), Step::granted) << "within a second of the delay";

    // Without the waiting key the flow starts at explaining, and the grant takes it straight to
    // granted with no click in between.
    auto explaining = start({.welcome = true, .welcomeGrantAfter = 2});
    EXPECT_EQ(explaining->model().flow().step(), Step::explaining);
    scheduler.advance(2s);
    EXPECT_EQ(explaining->model().flow().step(), Step::granted);
}

} // namespace
} // namespace ostrel
