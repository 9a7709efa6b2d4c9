/*
 * Builds an AppDelegate whose desktop is made of fakes, and gives the tests ways to drive it and
 * wait for it. The constructor hands over factories that log a name in `events` and keep a raw
 * pointer to the fake they return, so a test can reach parts the delegate owns. Those pointers are
 * null until the delegate asks for the part, so launch() comes before the helpers that use the
 * store or the panel. Store answers arrive later through the event loop, and settle() is the wait
 * that the other helpers are built on.
 */
#include "AppDelegateFixture.h"

#include "TestApplication.h"
#include "clip/PasteboardType.h"

#include <chrono>
#include <thread>

namespace ostrel::test {

using namespace std::chrono_literals;

// The item carries a single representation, so an entry made from it has plain text and no other
// format.
ClipPasteboardItem textItem(std::string_view plain) {
    return {ClipRepresentation{std::string(PasteboardType::plainText), toBytes(plain)}};
}

// GoogleTest calls this before it constructs the first fixture of the suite, and the constructor
// already builds a delegate.
void AppDelegateTest::SetUpTestSuite() { testApplication(); }

// Members are built in the order the header declares them, not in the order written here. The
// settings take the seed before the preferences read them, and the fakes and raw pointers exist
// before the delegate. Destruction runs backwards, so the delegate goes before the fakes it refers
// to. Keep `delegate` below them when adding members.
AppDelegateTest::AppDelegateTest(Seed seed, PreviewOptions previews)
    : settings(std::move(seed)),
      delegate(preferences,
               AppDelegate::Platform{
                   .pasteboard = pasteboard,
                   .workspace = workspace,
                   .scheduler = scheduler,
                   .permissions = permissions,
                   .keystroke = keystroke,
                   .makeHotKey =
                       [this](std::function<void()> action) {
                           events.push_back("hot key");
                           auto made = std::make_unique<FakeHotKey>(std::move(action));
                           // The pointer is taken before the return passes ownership on. It is
                           // valid only while the delegate keeps the object.
                           hotKey = made.get();
                           return made;
                       },
                   .makeCommandTaps =
                       [this](std::function<void()> action) {
                           events.push_back("command taps");
                           auto made = std::make_unique<FakeCommandTaps>(std::move(action));
                           commandTaps = made.get();
                           return made;
                       },
                   .makePanel =
                       [this](HistoryModel& model, Preferences&, std::function<bool()> accessDenied) {
                           events.push_back("panel");
                           // The fake holds a reference to this model, so the model has to outlive
                           // the panel.
                           auto made = std::make_unique<FakePanel>(model, std::move(accessDenied));
                           panel = made.get();
                           return made;
                       },
                   .notifier = notifier,
                   .makeConverter =
                       [this] {
                           events.push_back("converter");
                           return std::make_unique<ConverterModel>(
                               preferences, ConverterServices{conversions, scheduler, icons, desktop});
                       },
                   .makeMemory =
                       [this] {
                           // This factory logs nothing, so the memory model does not appear in the
                           // expected launch orders.
                           return std::make_unique<MemoryModel>(
                               MemoryServices{memoryReadings, applications, launcher, scheduler, settings});
                       },
                   .makeMemoryView =
                       [this](MemoryModel&, ConverterModel&, MemoryViewHost host) {
                           events.push_back("memory view");
                           // A second call replaces the host of the first; the launch with the
                           // memory preview makes two views.
                           statusHost = std::move(host);
                           auto content = std::make_unique<QWidget>();
                           content->setFixedSize(340, 300);
                           return content;
                       },
                   .panelDesktop = &panelDesktop,
                   .makeTray =
                       [this] {
                           events.push_back("tray");
                           auto made = std::make_unique<FakeTrayIcon>();
                           // The flags are read when the tray is made, so a test that wants
                           // another start sets them before launch().
                           made->hosted = trayHosted;
                           made->placed = trayPlaced;
                           made->drawnOver.background = QColor(236, 236, 236);
                           tray = made.get();
                           return made;
                       },
                   .previews = DeveloperPreviews{.options = std::move(previews),
                                                 .write =
                                                     [this](std::string_view line, bool flush) {
                                                         // A flushed line "x" is kept as "x, flushed", so one
                                                         // comparison covers both the text and the flush.
                                                         previewLines.push_back(std::string(line) +
                                                                                (flush ? ", flushed" : ""));
                                                     }},
                   .makeSettings =
                       [this](AppDelegate&) {
                           events.push_back("settings");
                           // The window writes to the same log, which puts "settings" (made) and
                           // "settings shown" in one order with the rest.
                           return std::make_unique<FakeSettingsWindow>(events);
                       },
                   .makeWelcome =
                       [this](AppDelegate&) {
                           events.push_back("welcome");
                           return std::make_unique<FakeWelcomeWindow>(events, preferences);
                       },
               },
               home / "data/Ostrel") {
    // The callbacks are set here, not in the initializer list, because `alerts` and `terminated`
    // are declared after the delegate and are constructed later than it.
    delegate.showAlert = [this](const QString& message, const QString& informative) {
        alerts.emplace_back(message, informative);
    };
    delegate.terminate = [this] { ++terminated; };
    workspace.front = AppIdentity{"org.example.Editor", "Editor", std::nullopt};
}

// The condition is tested first, so one that already holds returns true without running any event
// or scheduled call. The deadline is real time, because the manual scheduler stands still while
// this waits.
bool AppDelegateTest::settle(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Runs what is due without moving the clock, so waiting here does not bring the next
        // hourly pass closer.
        scheduler.runDue();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void AppDelegateTest::launch() {
    bool launched = false;
    // Connected before the launch begins, so the signal is caught even if it comes during the
    // call.
    QObject::connect(&delegate, &AppDelegate::launched, [&] {
        launched = true;
        events.push_back("launched");
    });
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(settle([&] { return launched; }));
}

void AppDelegateTest::copy(std::vector<ClipPasteboardItem> items) { pasteboard.copy(std::move(items)); }

void AppDelegateTest::drainStore() {
    // The store answers in the order of the calls, so once this one is answered every earlier one is.
    bool answered = false;
    // The statistics themselves are ignored; the call only marks a place in the queue.
    delegate.store()->stats(nullptr, [&](StoreResult<StoreStats>) { answered = true; });
    ASSERT_TRUE(settle([&] { return answered; }));
    // The answers may have posted events or scheduled calls of their own, so one more round of
    // each runs before the test looks.
    QCoreApplication::processEvents();
    scheduler.runDue();
}

std::vector<ClipItem> AppDelegateTest::storedItems() {
    // Empty means not answered yet, which an empty list of entries could not tell apart.
    std::optional<std::vector<ClipItem>> items;
    delegate.store()->items("", ClipFilter::all, 100, nullptr,
                            [&](StoreResult<std::vector<ClipItem>> result) { items = result.value(); });
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros need a function that returns
    // void. After a timeout the caller gets an empty list.
    EXPECT_TRUE(settle([&] { return items.has_value(); }));
    return items.value_or(std::vector<ClipItem>{});
}

// Reads the store again at each call, so it can serve as the condition of settle(). With equal
// titles the first one listed is returned.
std::optional<ClipItem> AppDelegateTest::stored(std::string_view title) {
    for (auto& item : storedItems()) {
        if (item.title == title) return item;
    }
    return std::nullopt;
}

void AppDelegateTest::openPanelListing(std::size_t count) {
    ASSERT_FALSE(panel->isOpen());
    commandTaps->action();
    ASSERT_TRUE(panel->isOpen());
    HistoryModel& model = *delegate.model();
    // The count alone is not enough: with `count` 0 it would hold before the first load has
    // finished.
    ASSERT_TRUE(settle([&] { return model.hasLoaded() && model.items().size() == count; }))
        << model.items().size() << " entries listed";
}

} // namespace ostrel::test
