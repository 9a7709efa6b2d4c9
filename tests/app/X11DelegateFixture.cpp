/*
 * Builds the delegate with its platform parts and gives tests a way to drive it. Calls due on the
 * manual scheduler need someone to run them, so launching and reading the store both go through
 * waitFor, which runs them before each check of its condition.
 */
#include "X11DelegateFixture.h"

#include "EnsureQtApplication.h"
#include "keys/GestureTrigger.h"
#include "keys/HotKey.h"
#include "panel/HistoryPanelController.h"
#include "text/RichTextExtraction.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>

namespace ostrel::test {
namespace {

// The gesture is not what these tests are about.
struct NoGesture final : GestureTrigger {
    void install() override {}
    void waitForTrust() override {}
    void stop() override {}
    bool isInstalled() const override { return false; }
};

} // namespace

// The application has to exist before a fixture is built, because the constructor takes the
// clipboard from QGuiApplication.
void X11DelegateFixture::SetUpTestSuite() { ensureQtApplication<QApplication>("ostrel_app_x11_tests"); }

// Members are built in the order the header declares them: home before the paths taken from it,
// frontWindow before the keystroke that uses it, and the delegate last, so the members it refers
// to exist before it and outlive it.
X11DelegateFixture::X11DelegateFixture()
    : desktopFiles(std::make_shared<DesktopFileIndex>(std::vector<std::filesystem::path>{home.path() / "applications"})),
      pasteboard(QGuiApplication::clipboard(), extractPlainText),
      keystroke(QGuiApplication::clipboard(), frontWindow),
      delegate(preferences,
               AppDelegate::Platform{
                   .pasteboard = pasteboard,
                   .workspace = workspace,
                   .scheduler = scheduler,
                   .permissions = permissions,
                   .keystroke = keystroke,
                   .makeHotKey = [](std::function<void()> action) { return std::make_unique<HotKey>(std::move(action)); },
                   .makeCommandTaps = [](std::function<void()>) { return std::make_unique<NoGesture>(); },
                   .makePanel =
                       [this](HistoryModel& model, Preferences& prefs, std::function<bool()> denied) {
                           return std::make_unique<HistoryPanelController>(
                               model, prefs, std::move(denied),
                               [](HistoryModel&, QWidget* parent) { return new QLabel(QStringLiteral("preview"), parent); },
                               &panelFocus);
                       },
                   .notifier = notifier,
               },
               home.path() / "data") {}

bool X11DelegateFixture::waitFor(const std::function<bool()>& done) {
    return test::waitUntil([&] {
        scheduler.runDue();
        return done();
    });
}

void X11DelegateFixture::launch() {
    bool launched = false;
    // Connected before the launch starts, so that a signal sent during the call itself is not
    // missed.
    const auto connection = QObject::connect(&delegate, &AppDelegate::launched, [&] { launched = true; });
    delegate.applicationDidFinishLaunching();
    const bool done = waitFor([&] { return launched; });
    // The slot writes to a local, so it is cut off before the assertion can return.
    QObject::disconnect(connection);
    ASSERT_TRUE(done) << "the launch never ended";
}

// Asks for at most 100 entries. An unanswered request fails the test and gives an empty list.
std::vector<ClipItem> X11DelegateFixture::items() {
    std::optional<std::vector<ClipItem>> result;
    delegate.store()->items("", ClipFilter::all, 100, nullptr,
                            [&](StoreResult<std::vector<ClipItem>> answer) { result = answer.value(); });
    EXPECT_TRUE(waitFor([&] { return result.has_value(); })) << "the store never answered";
    return result.value_or(std::vector<ClipItem>{});
}

// Gives the first match, so the newest of several entries with one title.
std::optional<ClipItem> X11DelegateFixture::stored(const std::string& title) {
    for (ClipItem& item : items()) {
        if (item.title == title) return std::move(item);
    }
    return std::nullopt;
}

} // namespace ostrel::test
