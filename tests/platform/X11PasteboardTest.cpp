#include "clipboard/X11Pasteboard.h"

#include "ClipboardOwnerProcess.h"
#include "EnsureQtApplication.h"
#include "clip/PasteboardType.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::ClipboardOwnerProcess;
using test::eventually;
using Types = std::vector<std::string>;

constexpr std::int64_t limit = 52'428'800;

class X11PasteboardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests"); }

    X11Pasteboard pasteboard{QGuiApplication::clipboard()};

    // Starts an owner and waits until the pasteboard has seen it take the clipboard.
    std::unique_ptr<ClipboardOwnerProcess> copy(const QStringList& arguments) {
        const auto before = pasteboard.changeCount();
        auto owner = std::make_unique<ClipboardOwnerProcess>(arguments);
        EXPECT_TRUE(owner->ready());
        EXPECT_TRUE(eventually([&] { return pasteboard.changeCount() > before; })) << "no change seen";
        return owner;
    }

    // Reads a target of our own clipboard as another application would.
    static QByteArray readAsOtherClient(const QString& target) {
        QProcess xclip;
        xclip.start("xclip", {"-o", "-selection", "clipboard", "-t", target});
        EXPECT_TRUE(eventually([&] { return xclip.state() == QProcess::NotRunning; }));
        return xclip.readAllStandardOutput();
    }
};

TEST_F(X11PasteboardTest, ReadsAnotherApplicationsCopyAsItems) {
    auto owner = copy({"--target", "text/html=<b>h\xC3\xA9llo</b>", "--target", "UTF8_STRING=h\xC3\xA9llo",
                       "--target", "STRING=hello", "--target", "application/x-private=private",
                       "--target", "x-kde-passwordManagerHint=secret"});
    auto items = pasteboard.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->types(), (Types{"public.html", "public.utf8-plain-text", "application/x-private",
                                       "org.nspasteboard.ConcealedType"}));
    EXPECT_EQ(items[0]->data(PasteboardType::plainText, limit), toBytes("h\xC3\xA9llo"));
    EXPECT_EQ(items[0]->data(PasteboardType::html, limit), toBytes("<b>h\xC3\xA9llo</b>"));
    EXPECT_TRUE(owner->wasAskedFor("text/html"));
    EXPECT_TRUE(owner->printed("request UTF8_STRING"));
    EXPECT_FALSE(owner->printed("request STRING")) << "the first offered plain-text target wins";
    EXPECT_FALSE(owner->printed("request application/x-private")) << "listing types reads no data";
}

TEST_F(X11PasteboardTest, EachCopiedFileIsAnItem) {
    auto owner = copy({"--target", "text/uri-list=file:///tmp/a.txt\r\nfile:///tmp/b%20c.png\r\nfile:///tmp/d\r\n",
                       "--target", "x-special/gnome-copied-files=copy\nfile:///tmp/a.txt"});
    auto items = pasteboard.items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->types(), (Types{"public.file-url", "x-special/gnome-copied-files"}));
    EXPECT_EQ(items[1]->data(PasteboardType::fileURL, limit), toBytes("file:///tmp/b%20c.png"));
    EXPECT_EQ(items[2]->data(PasteboardType::fileURL, limit), toBytes("file:///tmp/d"));
}

TEST_F(X11PasteboardTest, NeverReadsThePrimarySelection) {
    auto clipboard = copy({"--target", "UTF8_STRING=from the clipboard"});
    const auto count = pasteboard.changeCount();
    ClipboardOwnerProcess primary({"--primary", "--target", "UTF8_STRING=from primary"});
    ASSERT_TRUE(primary.ready());
    auto later = copy({"--target", "UTF8_STRING=later"});
    EXPECT_EQ(pasteboard.changeCount(), count + 1) << "taking PRIMARY is no clipboard change";
    auto items = pasteboard.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->data(PasteboardType::plainText, limit), toBytes("later"));
    EXPECT_TRUE(later->wasAskedFor("UTF8_STRING"));
    EXPECT_FALSE(primary.printed("request UTF8_STRING"));
    EXPECT_FALSE(primary.printed("request TARGETS"));
}

TEST_F(X11PasteboardTest, SizeLimitKeepsExactlyTheLimit) {
    constexpr std::int64_t big = 60 * 1024 * 1024; // sent in increments
    auto owner = copy({"--target-size", QString("image/png=%1").arg(big), "--target-size", "text/html=1000",
                       "--chunk", "1048576"});
    auto items = pasteboard.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->data(PasteboardType::html, 1000)->size(), 1000u);
    EXPECT_EQ(items[0]->data(PasteboardType::html, 999), std::nullopt);

    EXPECT_EQ(items[0]->data(PasteboardType::png, limit), std::nullopt);
    EXPECT_TRUE(owner->waitForLine("done image/png")) << "an oversized transfer is drained to its end";
    EXPECT_EQ(items[0]->data(PasteboardType::png, big - 1), std::nullopt);
    const auto whole = items[0]->data(PasteboardType::png, big);
    ASSERT_TRUE(whole);
    EXPECT_EQ(static_cast<std::int64_t>(whole->size()), big);
    EXPECT_EQ(items[0]->data(PasteboardType::html, 1000)->size(), 1000u) << "the owner still answers";
}

TEST_F(X11PasteboardTest, HungOwnerCostsAboutASecondAndLosesNoLaterCopy) {
    {
        auto hung = copy({"--hang", "--target", "UTF8_STRING=never sent"});
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(pasteboard.items().empty());
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_TRUE(hung->wasAskedFor("TARGETS"));
    }
    {
        auto half = copy({"--hang-target", "text/html", "--target", "text/html=<p>x</p>", "--target", "UTF8_STRING=x"});
        auto items = pasteboard.items();
        ASSERT_EQ(items.size(), 1u);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(items[0]->data(PasteboardType::html, limit), std::nullopt);
        EXPECT_EQ(items[0]->data(PasteboardType::plainText, limit), std::nullopt)
            << "an owner that missed an answer is not asked again for this content";
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_TRUE(half->wasAskedFor("text/html"));
        EXPECT_FALSE(half->printed("request UTF8_STRING"));
    }
    auto next = copy({"--target", "UTF8_STRING=next"});
    auto items = pasteboard.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->data(PasteboardType::plainText, limit), toBytes("next"));
}

TEST_F(X11PasteboardTest, WritesItemsThatOtherApplicationsRead) {
    const auto before = pasteboard.changeCount();
    pasteboard.clearAndWrite({{ClipRepresentation{"public.utf8-plain-text", toBytes("written")},
                               ClipRepresentation{"public.html", toBytes("<i>written</i>")},
                               ClipRepresentation{"org.ostrel.Ostrel.restored", toBytes("1")}}});
    EXPECT_GT(pasteboard.changeCount(), before) << "the count has grown when the write returns";

    const QString targets = QString::fromUtf8(readAsOtherClient("TARGETS"));
    for (const char* target : {"UTF8_STRING", "text/html", "org.ostrel.Ostrel.restored"}) {
        EXPECT_TRUE(targets.contains(target)) << target << " in " << targets.toStdString();
    }
    EXPECT_EQ(readAsOtherClient("UTF8_STRING"), "written");
    EXPECT_EQ(readAsOtherClient("org.ostrel.Ostrel.restored"), "1");

    auto items = pasteboard.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->types(), (Types{"public.utf8-plain-text", "public.html", "org.ostrel.Ostrel.restored"}));
    EXPECT_EQ(items[0]->data(PasteboardType::html, limit), toBytes("<i>written</i>"));
}

TEST_F(X11PasteboardTest, WritesFilesAsOneListAndClears) {
    pasteboard.clearAndWrite({{ClipRepresentation{"public.file-url", toBytes("file:///tmp/a")}},
                              {ClipRepresentation{"public.file-url", toBytes("file:///tmp/b")}}});
    EXPECT_EQ(readAsOtherClient("text/uri-list"), "file:///tmp/a\r\nfile:///tmp/b\r\n");
    EXPECT_EQ(readAsOtherClient("x-special/gnome-copied-files"), "copy\nfile:///tmp/a\nfile:///tmp/b");
    EXPECT_EQ(pasteboard.items().size(), 2u);

    const auto before = pasteboard.changeCount();
    pasteboard.clearAndWrite({});
    EXPECT_GT(pasteboard.changeCount(), before);
    EXPECT_TRUE(pasteboard.items().empty());
    const auto cleared = pasteboard.changeCount();
    pasteboard.clearAndWrite({});
    EXPECT_GT(pasteboard.changeCount(), cleared) << "even clearing an empty clipboard counts as a change";
}

} // namespace
} // namespace ostrel
