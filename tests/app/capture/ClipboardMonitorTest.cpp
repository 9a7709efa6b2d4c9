/*
 * Drives the clipboard monitor with a fake pasteboard and workspace and checks what reaches
 * onCapture. A copy is captured before copy() returns, unless captures are held, so the tests look
 * at the results straight after it without waiting for events. The fakes also record requests and
 * reads, which shows whether a refused copy was turned away before its data was touched.
 */
#include "capture/ClipboardMonitor.h"

#include "FakePasteboard.h"
#include "FakeWorkspace.h"
#include "TestApplication.h"
#include "clip/PasteboardType.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace PT = PasteboardType;

ClipRepresentation rep(std::string_view type, std::string_view data) { return {std::string(type), toBytes(data)}; }

struct Captured {
    ClipSnapshot snapshot;
    std::optional<SourceApp> source;
};

class ClipboardMonitorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::testApplication(); }

    void SetUp() override {
        workspace.front = AppIdentity{"org.example.Editor", "Editor", std::nullopt};
        monitor.onCapture = [this](const ClipSnapshot& snapshot, const std::optional<SourceApp>& source) {
            captured.push_back({snapshot, source});
        };
    }

    std::vector<std::pair<std::string, Bytes>> extractions;
    // Names the type it was given instead of extracting anything, so appended text shows which
    // representation it was made from, while extractions records each call.
    FakePasteboard pasteboard{[this](std::string_view type, const Bytes& data) -> std::optional<std::string> {
        extractions.emplace_back(std::string(type), data);
        return "extracted from " + std::string(type);
    }};
    FakeWorkspace workspace;
    ClipboardMonitor monitor{pasteboard, workspace};
    std::vector<Captured> captured;
};

TEST_F(ClipboardMonitorTest, ContentPresentAtStartIsNeverCaptured) {
    pasteboard.copy({{rep(PT::plainText, "before launch")}});
    monitor.start();
    EXPECT_TRUE(captured.empty());
    EXPECT_TRUE(pasteboard.captureRequests().empty());
    EXPECT_TRUE(pasteboard.reads().empty());

    pasteboard.copy({{rep(PT::plainText, "after launch")}});
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].snapshot, (ClipSnapshot{{{rep(PT::plainText, "after launch")}}}));
    EXPECT_EQ(captured[0].source, (SourceApp{"org.example.Editor", "Editor"}));
    EXPECT_EQ(pasteboard.captureRequests().size(), 1u) << "one change is read once";
}

TEST_F(ClipboardMonitorTest, ChangeWhilePausedIsDroppedForGood) {
    bool paused = true;
    int pauseAsked = 0;
    monitor.isPaused = [&] {
        ++pauseAsked;
        return paused;
    };
    monitor.start();
    pasteboard.copy({{rep(PT::plainText, "secret while paused")}});
    // The pause is lifted only after the change has been handled. Nothing looks at that change
    // again, as the single question counted in pauseAsked shows.
    paused = false;
    EXPECT_TRUE(captured.empty()) << "resuming does not bring the paused copy back";
    EXPECT_TRUE(pasteboard.captureRequests().empty()) << "a change seen while paused is not even read";
    EXPECT_EQ(pauseAsked, 1) << "asked on each change";
    // The pause is checked before the front application is asked for, so a dropped change never
    // gets as far as the workspace.
    EXPECT_EQ(workspace.asked, 0);

    pasteboard.copy({{rep(PT::plainText, "after resuming")}});
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].snapshot.first(PT::plainText), toBytes("after resuming"));
}

TEST_F(ClipboardMonitorTest, ANewerCopyReplacesOneStillBeingRead) {
    monitor.start();
    pasteboard.holdCaptures(true);
    pasteboard.copy({{rep(PT::plainText, "replaced while read")}});
    pasteboard.copy({{rep(PT::plainText, "newest")}});
    // Both copies are still pending here. Letting captures go delivers just the second, although
    // two requests were made.
    pasteboard.holdCaptures(false);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].snapshot.first(PT::plainText), toBytes("newest"));
    EXPECT_EQ(pasteboard.captureRequests().size(), 2u) << "each change was asked for with its own rules";
}

TEST_F(ClipboardMonitorTest, ReadsOnlyKeptTypesInKeptOrder) {
    monitor.start();
    pasteboard.copy({{rep("application/x-private", "large private data"), rep(PT::html, "<b>x</b>"),
                      rep(PT::plainText, "x")},
                     {rep("application/x-private", "only private")}});
    // Each pair is an item's index and the type read from it. Plain text comes first although the
    // HTML was listed before it, and item 1 does not appear since it has no kept type.
    EXPECT_EQ(pasteboard.reads(), (std::vector<std::pair<std::size_t, std::string>>{{0, std::string(PT::plainText)}, {0, std::string(PT::html)}}));
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].snapshot, (ClipSnapshot{{{rep(PT::plainText, "x"), rep(PT::html, "<b>x</b>")}}}))
        << "the item without kept types is dropped";

    pasteboard.copy({{rep("application/x-private", "only private")}});
    EXPECT_EQ(captured.size(), 1u) << "nothing kept, nothing captured";
}

TEST_F(ClipboardMonitorTest, RichTextOnlyGetsPlainTextAppended) {
    monitor.start();
    pasteboard.copy({{rep(PT::html, "<p>hello</p>")}, {rep(PT::plainText, "has its own"), rep(PT::rtf, "{\\rtf1 x}")}});
    ASSERT_EQ(captured.size(), 1u);
    // The first item has rich text but no plain text, so the extracted text is added after its
    // HTML. The second brings its own plain text and stays as it was, its RTF never passed to the
    // extractor.
    EXPECT_EQ(captured[0].snapshot,
              (ClipSnapshot{{{rep(PT::html, "<p>hello</p>"), rep(PT::plainText, "extracted from public.html")},
                             {rep(PT::plainText, "has its own"), rep(PT::rtf, "{\\rtf1 x}")}}}));
    EXPECT_EQ(extractions, (std::vector<std::pair<std::string, Bytes>>{{std::string(PT::html), toBytes("<p>hello</p>")}}));
}

TEST_F(ClipboardMonitorTest, SensitiveTypesAndIgnoredApplicationsAreNotRecorded) {
    int rulesAsked = 0;
    monitor.rules = [&] {
        ++rulesAsked;
        return CaptureRules(defaultMaxRepresentationBytes, {"org.example.Ignored"});
    };
    monitor.start();
    // The concealed type sits on the second item with no data, yet its presence rules out the
    // whole copy, the ordinary first item included.
    pasteboard.copy({{rep(PT::plainText, "ordinary")}, {rep("org.nspasteboard.ConcealedType", "")}});
    pasteboard.copy({{rep(PT::plainText, "restored"), rep(PT::ostrelRestored, "1")}});
    // The copy that follows holds nothing but a kept type, so the front application alone makes
    // the rules refuse it.
    workspace.front = AppIdentity{"org.example.Ignored", "Ignored", std::nullopt};
    pasteboard.copy({{rep(PT::plainText, "from an ignored app")}});
    EXPECT_TRUE(captured.empty());
    EXPECT_TRUE(pasteboard.reads().empty()) << "an ignored copy is never read";
    EXPECT_EQ(rulesAsked, 3) << "fresh rules for every capture";
}

TEST_F(ClipboardMonitorTest, SourceAndLimitsOfOneCapture) {
    monitor.rules = [] { return CaptureRules(4, {}); };
    monitor.start();
    workspace.front.reset();
    pasteboard.failReads(std::string(PT::html));
    // With a limit of 4, the five bytes of 12345 are one too many. The four bytes of HTML would
    // fit but their read fails, and the PNG is empty.
    pasteboard.copy({{rep(PT::plainText, "12345"), rep(PT::html, "1234"), rep(PT::png, "")}});
    EXPECT_TRUE(captured.empty()) << "too large, unreadable and empty representations leave nothing";

    // Four bytes equal the limit and pass, so the limit is inclusive.
    pasteboard.copy({{rep(PT::plainText, "1234")}});
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].source, SourceApp{}) << "no front application: a source with both fields absent";
    pasteboard.copy({});
    EXPECT_EQ(captured.size(), 1u) << "an empty pasteboard gives nothing";
}

TEST_F(ClipboardMonitorTest, StartsWatchingOnceWithoutATimer) {
    EXPECT_FALSE(pasteboard.isWatched());
    monitor.start();
    // A repeated start must not add a second watch, or the one copy below would be captured twice.
    monitor.start();
    EXPECT_TRUE(pasteboard.isWatched());
    EXPECT_TRUE(monitor.findChildren<QTimer*>().empty()) << "nothing wakes the program while nothing is copied";
    pasteboard.copy({{rep(PT::plainText, "reported, not polled")}});
    EXPECT_EQ(captured.size(), 1u);
}

} // namespace
} // namespace ostrel
