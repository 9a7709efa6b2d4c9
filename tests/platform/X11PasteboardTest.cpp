#include "clipboard/X11Pasteboard.h"

#include "CaptureLog.h"
#include "ClipboardOwnerProcess.h"
#include "EnsureQtApplication.h"
#include "QtServerTime.h"
#include "SelectionOwnerLog.h"
#include "clip/PasteboardType.h"
#include "text/RichTextExtraction.h"
#include "x11/XcbConnection.h"
#include "x11/XcbPointer.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <regex>

namespace ostrel {
namespace {

namespace PT = PasteboardType;
using test::ClipboardOwnerProcess;
using test::eventually;

ClipRepresentation rep(std::string_view type, std::string_view data) { return {std::string(type), toBytes(data)}; }

class X11PasteboardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests"); }

    void SetUp() override {
        // The test before may have left the clipboard changed after Qt last ran, which would make the
        // writes of this one come too late.
        ASSERT_TRUE(test::bringQtUpToServerTime());
        pasteboard.watch(Pasteboard::Watcher{
            .changed =
                [this](ClipboardChange change) {
                    ++changes;
                    pasteboard.capture(change, rules, source);
                },
            .captured = [this](ClipboardChange, ClipSnapshot snapshot,
                               std::optional<SourceApp>) { captures.push_back(std::move(snapshot)); },
        });
        ASSERT_TRUE(pasteboard.isWatching());
    }

    // Another application copies; waits until the copy has been read (or given up).
    std::unique_ptr<ClipboardOwnerProcess> copy(const QStringList& arguments) {
        const auto before = captures.size();
        auto owner = std::make_unique<ClipboardOwnerProcess>(arguments);
        EXPECT_TRUE(owner->ready());
        EXPECT_TRUE(eventually([&] { return captures.size() > before; })) << "the copy was never read";
        return owner;
    }

    // Reads the clipboard as another application would; empty when nobody owns it.
    static QByteArray readAsOtherClient(const QString& target, const char* selection = "clipboard") {
        QProcess xclip;
        xclip.start("xclip", {"-o", "-selection", selection, "-t", target});
        EXPECT_TRUE(eventually([&] { return xclip.state() == QProcess::NotRunning; }));
        return xclip.readAllStandardOutput();
    }

    CaptureRules rules{defaultMaxRepresentationBytes, {}};
    SourceApp source;
    X11Pasteboard pasteboard{QGuiApplication::clipboard(), extractPlainText};
    int changes = 0;
    std::vector<ClipSnapshot> captures;
};

TEST_F(X11PasteboardTest, ReadsOnlyTheKeptTypesOfAnotherApplicationsCopy) {
    auto owner = copy({"--target", "text/html=<b>h\xC3\xA9llo</b>", "--target", "UTF8_STRING=h\xC3\xA9llo",
                       "--target", "STRING=hello", "--target", "application/x-private=private"});
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0], (ClipSnapshot{{{rep(PT::plainText, "h\xC3\xA9llo"), rep(PT::html, "<b>h\xC3\xA9llo</b>")}}}));
    const QString requests = owner->finish();
    EXPECT_FALSE(requests.contains("request STRING\n")) << "the first offered plain-text target wins";
    EXPECT_FALSE(requests.contains("request application/x-private")) << "other types are never read";

    auto secret = copy({"--target", "UTF8_STRING=hunter2", "--target", "x-kde-passwordManagerHint=secret"});
    ASSERT_EQ(captures.size(), 2u);
    EXPECT_TRUE(captures[1].items.empty());
    EXPECT_FALSE(secret->finish().contains("request UTF8_STRING")) << "a secret is never read";
}

// The targets the owner was asked for, in order.
QStringList requests(const QString& output) {
    QStringList asked;
    for (const QString& line : output.split('\n')) {
        if (line.startsWith("request ")) asked.push_back(line.mid(8));
    }
    return asked;
}

TEST_F(X11PasteboardTest, ACopyNotToBeRecordedIsAskedForNothingButItsTargets) {
    const QStringList files{"--target", "text/uri-list=file:///home/u/passwords.kdbx\r\n", "--target",
                            "UTF8_STRING=/home/u/passwords.kdbx"};
    auto secret = copy(files + QStringList{"--target", "x-kde-passwordManagerHint=secret"});
    EXPECT_TRUE(captures.back().items.empty());
    EXPECT_EQ(requests(secret->finish()), QStringList{"TARGETS"});

    rules = CaptureRules(defaultMaxRepresentationBytes, {"org.example.Private"});
    source = SourceApp{"org.example.Private", "Private Notes"};
    auto ignored = copy(files);
    EXPECT_TRUE(captures.back().items.empty());
    EXPECT_EQ(requests(ignored->finish()), QStringList{}) << "an ignored application's copy is not even listed";

    source = SourceApp{"org.example.Editor", "Editor"};
    auto recorded = copy(files);
    EXPECT_EQ(captures.back().items.size(), 1u);
    EXPECT_EQ(requests(recorded->finish()), (QStringList{"TARGETS", "text/uri-list", "UTF8_STRING"}));
}

TEST_F(X11PasteboardTest, EachCopiedFileIsAnItemAndRichTextGetsPlainText) {
    auto files = copy({"--target", "text/uri-list=file:///tmp/a.txt\r\nfile:///tmp/b%20c.png\r\n",
                       "--target", "x-special/gnome-copied-files=copy\nfile:///tmp/a.txt"});
    EXPECT_EQ(captures.back(), (ClipSnapshot{{{rep(PT::fileURL, "file:///tmp/a.txt")},
                                              {rep(PT::fileURL, "file:///tmp/b%20c.png")}}}));
    auto html = copy({"--target", "text/html=<p>Rich <b>words</b></p>"});
    EXPECT_EQ(captures.back(),
              (ClipSnapshot{{{rep(PT::html, "<p>Rich <b>words</b></p>"), rep(PT::plainText, "Rich words")}}}))
        << "extracted on the worker";
}

TEST_F(X11PasteboardTest, NeverReadsThePrimarySelection) {
    ClipboardOwnerProcess primary({"--primary", "--target", "UTF8_STRING=from primary"});
    ASSERT_TRUE(primary.ready());
    auto later = copy({"--target", "UTF8_STRING=later"});
    EXPECT_EQ(changes, 1) << "taking PRIMARY is no clipboard change";
    EXPECT_EQ(captures.back().first(PT::plainText), toBytes("later"));
    const QString requests = primary.finish();
    EXPECT_FALSE(requests.contains("request")) << requests.toStdString();
}

TEST_F(X11PasteboardTest, SizeLimitKeepsExactlyTheLimit) {
    rules.maxRepresentationBytes = 1000;
    auto fits = copy({"--target-size", "text/html=1000", "--target-size", "UTF8_STRING=1001"});
    EXPECT_EQ(captures.back().first(PT::html)->size(), 1000u);
    EXPECT_EQ(captures.back().first(PT::plainText)->size(), 1000u)
        << "the text of 1001 bytes is over the limit; the plain text comes from the HTML";

    rules.maxRepresentationBytes = defaultMaxRepresentationBytes;
    constexpr std::int64_t big = 60 * 1024 * 1024; // sent in increments
    auto oversized = copy({"--target", "UTF8_STRING=beside a huge picture", "--target-size",
                           QString("image/png=%1").arg(big), "--chunk", "1048576"});
    EXPECT_EQ(captures.back(), (ClipSnapshot{{{rep(PT::plainText, "beside a huge picture")}}}));
    EXPECT_TRUE(oversized->waitForLine("done image/png")) << "an oversized transfer is drained to its end";
}

TEST_F(X11PasteboardTest, SlowAndHungOwnersCostAtMostTheContentBudget) {
    auto hung = copy({"--hang", "--target", "UTF8_STRING=never sent"});
    EXPECT_TRUE(captures.back().items.empty());

    auto half = copy({"--hang-target", "text/html", "--target", "text/html=<p>x</p>", "--target", "UTF8_STRING=x"});
    EXPECT_EQ(captures.back(), (ClipSnapshot{{{rep(PT::plainText, "x")}}})) << "what was answered whole is kept";

    // 700 ms for each answer: TARGETS, the text and the HTML would take 2.1 s, over the 2 s budget.
    auto slow = copy({"--delay", "700", "--target", "UTF8_STRING=slow words", "--target", "text/html=<p>slow</p>",
                      "--target", "image/png=not read"});
    EXPECT_EQ(captures.back(), (ClipSnapshot{{{rep(PT::plainText, "slow words")}}}));
    EXPECT_FALSE(slow->finish().contains("request image/png")) << "the rest is given up once the budget is spent";

    auto next = copy({"--target", "UTF8_STRING=next"});
    EXPECT_EQ(captures.back().first(PT::plainText), toBytes("next"));
}

// The worker reads on its own thread: while it waits for an owner that never answers, the main
// thread goes on. Its wait here would last a minute, so the read is sure to be under way.
TEST_F(X11PasteboardTest, AnOwnerThatNeverAnswersHoldsUpOnlyTheWorker) {
    using namespace std::chrono_literals;
    std::vector<ClipSnapshot> read;
    auto patient = std::make_unique<X11Pasteboard>(QGuiApplication::clipboard(), extractPlainText,
                                                   X11ClipboardWorker::Limits{.answer = 60s, .content = 120s});
    patient->watch(Pasteboard::Watcher{
        .changed = [&](ClipboardChange change) { patient->capture(change, rules, SourceApp{}); },
        .captured = [&](ClipboardChange, ClipSnapshot snapshot, std::optional<SourceApp>) {
            read.push_back(std::move(snapshot));
        },
    });
    ClipboardOwnerProcess hung({"--hang", "--target", "UTF8_STRING=never sent"});
    ASSERT_TRUE(hung.ready());
    // The fixture's worker asks as well.
    ASSERT_TRUE(eventually([&] { return hung.output().count("request TARGETS\n") == 2; })) << "the read began";
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    ASSERT_TRUE(eventually([&] { return ran; }));
    EXPECT_TRUE(read.empty()) << "the main thread ran while the read waited for the answer";
    patient.reset(); // stops the worker in the middle of its wait
}

TEST_F(X11PasteboardTest, ContentChangedDuringAReadIsNeverMixed) {
    // After each answer the owner takes the clipboard again with the next generation of its content,
    // four times; the history must see only whole generations.
    auto owner = std::make_unique<ClipboardOwnerProcess>(QStringList{
        "--generations", "4", "--target", "UTF8_STRING=text gen%g", "--target", "text/rtf={\\rtf1 rtf gen%g}",
        "--target", "text/html=<p>html gen%g</p>", "--target", "image/png=png gen%g"});
    ASSERT_TRUE(owner->ready());
    ASSERT_TRUE(eventually([&] { return !captures.empty() && captures.back().first(PT::plainText) == toBytes("text gen4"); }))
        << owner->output().toStdString();
    EXPECT_GE(changes, 4);
    // Every snapshot is exactly what the owner served as one generation.
    const auto generation = [](const std::string& g) {
        return ClipSnapshot{{{rep(PT::plainText, "text gen" + g), rep(PT::rtf, "{\\rtf1 rtf gen" + g + "}"),
                              rep(PT::html, "<p>html gen" + g + "</p>"), rep(PT::png, "png gen" + g)}}};
    };
    const std::regex number("gen([0-9]+)");
    for (const auto& snapshot : captures) {
        const std::string text = toString(snapshot.first(PT::plainText).value_or(Bytes{}));
        std::smatch found;
        ASSERT_TRUE(std::regex_search(text, found, number)) << text;
        EXPECT_EQ(snapshot, generation(found[1].str())) << "a snapshot mixes generations";
    }
    EXPECT_EQ(captures.back(), generation("4"));
}

TEST_F(X11PasteboardTest, ServesTheLastCopyWhenItsOwnerQuits) {
    // The picture is larger than one request: it is served in increments.
    auto owner = copy({"--target", "UTF8_STRING=kept after its owner quits", "--target", "text/html=<i>kept</i>",
                       "--target-size", "image/png=3000000"});
    owner->finish();
    ASSERT_TRUE(eventually([&] { return readAsOtherClient("UTF8_STRING") == "kept after its owner quits"; }));
    EXPECT_EQ(readAsOtherClient("text/html"), "<i>kept</i>");
    EXPECT_EQ(readAsOtherClient("image/png").toStdString(), std::string(3'000'000, 'A'));
    const QString targets = QString::fromUtf8(readAsOtherClient("TARGETS"));
    EXPECT_TRUE(targets.contains("org.ostrel.Ostrel.restored")) << targets.toStdString();
    EXPECT_EQ(changes, 1) << "serving is not a change of another application";
}

using test::CaptureLog;

// Another client that asks for a target of the CLIPBOARD and takes an answer in increments only as far
// as the test lets it.
class IncrementalReader {
public:
    explicit IncrementalReader(const std::string& target) {
        xcb_connection_t* c = x_.get();
        window_ = xcb_generate_id(c);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, x_.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        property_ = x_.atom("OSTREL_TEST_INCOMING");
        xcb_convert_selection(c, window_, x_.atom("CLIPBOARD"), x_.atom(target), property_, XCB_CURRENT_TIME);
        xcb_flush(c);
    }

    // Waits for the answer to announce increments, then takes the first one; false when either
    // does not come.
    bool takeTheFirstIncrement() {
        if (!waitFor(XCB_SELECTION_NOTIFY)) return false;
        // Reading the announcement deletes it, which asks the owner for the first increment.
        const auto announcement = x_.property(window_, property_, true);
        xcb_flush(x_.get());
        if (!announcement || announcement->type != x_.atom("INCR")) return false;
        return waitFor(XCB_PROPERTY_NOTIFY) && x_.property(window_, property_, false, 64u << 20).has_value();
    }

private:
    // A selection notice, or a new value of the property (not its deletion), within ten seconds.
    bool waitFor(std::uint8_t type) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10'000) {
            XcbPointer<xcb_generic_event_t> event(xcb_poll_for_event(x_.get()));
            if (!event) {
                test::spin(5);
                continue;
            }
            if (eventType(*event) != type) continue;
            if (type != XCB_PROPERTY_NOTIFY ||
                reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->state == XCB_PROPERTY_NEW_VALUE) {
                return true;
            }
        }
        return false;
    }

    XcbConnection x_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE;
};

// A reader that stops taking increments of a served copy is given up after five seconds, so that it
// holds nothing of the program's for long, and not much before, so that a slow one is served.
TEST_F(X11PasteboardTest, AReaderThatStopsTakingAServedCopyIsGivenUpAfterFiveSeconds) {
    CaptureLog log;
    auto owner = copy({"--target", "UTF8_STRING=served in increments", "--target-size", "image/png=3000000"});
    owner->finish();
    ASSERT_TRUE(eventually([&] { return readAsOtherClient("UTF8_STRING") == "served in increments"; }));

    IncrementalReader reader("image/png");
    // Timed from before the increment is sent, when the program's five seconds begin, however late
    // this thread sees it come.
    QElapsedTimer stalled;
    stalled.start();
    ASSERT_TRUE(reader.takeTheFirstIncrement());
    ASSERT_TRUE(eventually([&] { return log.has("dropped 1 stalled transfers"); }, 30'000));
    EXPECT_GE(stalled.elapsed(), 4'500);
    EXPECT_LT(stalled.elapsed(), 15'000) << "given up within moments of its time";
}

TEST_F(X11PasteboardTest, SecretsAndCopiesKeptByAClipboardManagerAreNotServed) {
    test::SelectionOwnerLog log;
    auto secret = copy({"--target", "UTF8_STRING=hunter2", "--target", "x-kde-passwordManagerHint=secret"});
    secret->finish();
    const int afterSecret = static_cast<int>(log.entries().size());

    auto manager = std::make_unique<ClipboardOwnerProcess>(QStringList{"--selection", "CLIPBOARD_MANAGER"});
    ASSERT_TRUE(manager->ready());
    auto managed = copy({"--target", "UTF8_STRING=the manager keeps this"});
    managed->finish();
    const int afterManaged = static_cast<int>(log.entries().size());
    manager->finish();

    // Both owners' departures were handled before this copy's, which is served.
    auto last = copy({"--target", "UTF8_STRING=served"});
    last->finish();
    ASSERT_TRUE(eventually([&] { return readAsOtherClient("UTF8_STRING") == "served"; }));

    const auto& entries = log.entries();
    using Kind = test::SelectionOwnerLog::Entry::Kind;
    // Owner, departure, owner, departure, owner, departure, served: nothing took the clipboard after
    // the secret's or the managed copy's owner went.
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_NE(entries[afterSecret - 1].kind, Kind::owner);
    EXPECT_EQ(entries[afterSecret].kind, Kind::owner);
    EXPECT_NE(entries[afterManaged - 1].kind, Kind::owner);
    EXPECT_EQ(entries[afterManaged].kind, Kind::owner);
    EXPECT_EQ(entries[6].kind, Kind::owner);
}

TEST_F(X11PasteboardTest, WritesItemsThatOtherApplicationsReadAndNeverReportsThem) {
    pasteboard.clearAndWrite({{rep(PT::plainText, "written"), rep(PT::html, "<i>written</i>"),
                               rep(PT::ostrelRestored, "1")}});
    const QString targets = QString::fromUtf8(readAsOtherClient("TARGETS"));
    for (const char* target : {"UTF8_STRING", "text/html", "org.ostrel.Ostrel.restored"}) {
        EXPECT_TRUE(targets.contains(target)) << target << " in " << targets.toStdString();
    }
    EXPECT_EQ(readAsOtherClient("UTF8_STRING"), "written");
    EXPECT_EQ(readAsOtherClient("org.ostrel.Ostrel.restored"), "1");

    // The next report is another application's copy: the write before it was never reported.
    auto other = copy({"--target", "UTF8_STRING=from another application"});
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].first(PT::plainText), toBytes("from another application"));
}

TEST_F(X11PasteboardTest, WritesFilesAsOneListAndClears) {
    pasteboard.clearAndWrite({{rep(PT::fileURL, "file:///tmp/a%20b")}, {rep(PT::fileURL, "file:///tmp/c")}});
    EXPECT_EQ(readAsOtherClient("text/uri-list"), "file:///tmp/a%20b\r\nfile:///tmp/c\r\n");
    EXPECT_EQ(readAsOtherClient("x-special/gnome-copied-files"), "copy\nfile:///tmp/a%20b\nfile:///tmp/c");
    // A text editor pastes the paths, as from a file manager.
    for (const char* text : {"UTF8_STRING", "text/plain"}) {
        EXPECT_EQ(readAsOtherClient(text), "/tmp/a b\n/tmp/c") << text;
    }
    pasteboard.clearAndWrite({});
    test::SelectionOwnerLog log;
    EXPECT_EQ(log.owner(), XCB_WINDOW_NONE);
}

} // namespace
} // namespace ostrel
