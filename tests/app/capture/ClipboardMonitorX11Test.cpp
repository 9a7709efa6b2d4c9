// The capture road as the program wires it, against hostile clipboard owners under a real X server:
// the X11 pasteboard with its capture worker, the monitor and the store actor.

#include "capture/ClipboardMonitor.h"
#include "store/ClipStoreActor.h"

#include "ClipboardOwnerProcess.h"
#include "EnsureQtApplication.h"
#include "FakeWorkspace.h"
#include "PictureRecipe.h"
#include "TemporaryDirectory.h"
#include "UnusualPictures.h"
#include "clipboard/X11Pasteboard.h"
#include "text/RichTextExtraction.h"

#include <QApplication>
#include <QClipboard>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace ostrel {
namespace {

using test::ClipboardOwnerProcess;
using test::eventually;

class ClipboardMonitorX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_app_capture_x11_tests"); }

    void SetUp() override {
        monitor.onCapture = [this](const ClipSnapshot& snapshot, const std::optional<SourceApp>& source) {
            store.insert(snapshot, source, Date{}, &receiver, [this](StoreResult<InsertResult> result) {
                if (result) ++stored;
            });
        };
        monitor.start();
    }

    // The stored entries, newest first.
    std::vector<ClipItem> entries() {
        std::optional<std::vector<ClipItem>> items;
        store.items("", ClipFilter::all, 100, &receiver, [&](StoreResult<std::vector<ClipItem>> result) {
            items = result ? result.value() : std::vector<ClipItem>{};
        });
        EXPECT_TRUE(eventually([&] { return items.has_value(); }));
        return items.value_or(std::vector<ClipItem>{});
    }
    bool isStored(const std::string& title) {
        for (const auto& item : entries()) {
            if (item.title == title) return true;
        }
        return false;
    }

    std::string writeFile(const std::string& name, const Bytes& data) {
        const auto path = home / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                    static_cast<std::streamsize>(data.size()));
        return path.string();
    }

    test::TemporaryDirectory home;
    QObject receiver;
    ClipStoreActor store{std::make_unique<ClipStore>(home / "store")};
    // Rich text is turned into plain text while it is read, counted by the thread that does it.
    std::atomic<int> extractedOnTheMainThread = 0;
    std::atomic<int> extractedElsewhere = 0;
    X11Pasteboard pasteboard{QGuiApplication::clipboard(), [this](std::string_view type, const Bytes& data) {
                                 ++(QThread::currentThread() == qApp->thread() ? extractedOnTheMainThread : extractedElsewhere);
                                 return extractPlainText(type, data);
                             }};
    FakeWorkspace workspace;
    ClipboardMonitor monitor{pasteboard, workspace};
    int stored = 0;
};

// Whatever an owner does, it is read, and its rich text made plain, away from the main thread, and
// the next copy is recorded: the main thread is never held up by the owner (an owner that never
// answers holds up only the worker: X11PasteboardTest), and the worker only for a while.
TEST_F(ClipboardMonitorX11Test, EveryOwnerIsReadAwayFromTheMainThreadAndHoldsUpNoLaterCopy) {
    std::string deep;
    for (int i = 0; i < 100'000; ++i) deep += "<div>";
    deep += "deep words";
    for (int i = 0; i < 100'000; ++i) deep += "</div>";
    const std::string deepFile = writeFile("deep.html", toBytes(deep));
    const std::string bombFile = writeFile("bomb.gif", test::gifDeclaring(65535, 65535));
    struct Owner {
        const char* name;
        QStringList arguments;
        std::string recorded; // the title its copy is stored under; empty when nothing is
    };
    const std::vector<Owner> owners{
        {"hung", {"--hang", "--target", "UTF8_STRING=never answered"}, ""},
        // Each answer 700 ms late: the text comes in, the HTML would end after the 2 s budget.
        {"slow", {"--delay", "700", "--target", "UTF8_STRING=slow words", "--target", "text/html=<p>slow</p>"},
         "slow words"},
        // Deep HTML gets its text from the linear scan.
        {"deep", {"--target-file", QString::fromStdString("text/html=" + deepFile)}, "deep words"},
        // A picture that claims more pixels than a thumbnail may decode is an entry with its size.
        {"bomb", {"--target-file", QString::fromStdString("image/png=" + bombFile)}, "Image 65535 \u00D7 65535"},
    };

    for (const auto& [name, arguments, recorded] : owners) {
        ClipboardOwnerProcess owner(arguments);
        ASSERT_TRUE(owner.ready()) << name;
        ASSERT_TRUE(owner.wasAskedFor("TARGETS")) << name;
        if (!recorded.empty()) {
            EXPECT_TRUE(eventually([&] { return isStored(recorded); }, 20'000)) << name;
        }
        // The next copy is recorded too: the hostile one held nothing up for long.
        const std::string after = std::string("after the ") + name + " owner";
        ClipboardOwnerProcess next({"--target", QString::fromStdString("UTF8_STRING=" + after)});
        ASSERT_TRUE(next.ready());
        EXPECT_TRUE(eventually([&] { return isStored(after); }, 20'000)) << name;
    }
    EXPECT_EQ(extractedOnTheMainThread, 0);
    EXPECT_GT(extractedElsewhere, 0) << "the deep HTML's text was extracted";

    for (const auto& item : entries()) {
        if (item.kind == ClipKind::image) {
            EXPECT_FALSE(item.thumbnail) << "the bomb has no thumbnail";
        }
    }
}

} // namespace
} // namespace ostrel
