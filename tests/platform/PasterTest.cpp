/*
 * Drives Paster against a fake pasteboard, a keystroke sender that counts and a permission probe
 * that counts. Writing a snapshot, sending the paste keys and asking for permission are separate
 * calls, and the tests check that one does not set off another. The table covers what is written
 * whole or as plain text; the permission test keeps one settings store across two Preferences to
 * play a restart.
 */
#include "paste/Paster.h"

#include "FakePasteboard.h"
#include "clip/PasteboardType.h"
#include "paste/SystemSettingsLink.h"
#include "settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace PT = PasteboardType;
using Item = ClipPasteboardItem;

ClipRepresentation rep(std::string_view type, std::string_view data) { return {std::string(type), toBytes(data)}; }
// The expected extra representation of a marked write; the table looks for it as the last one of
// the first item.
const ClipRepresentation marker = rep(PT::ostrelRestored, "1");

struct CountingKeystroke : PasteKeystroke {
    int sent = 0;
    void send() override { ++sent; }
};

// Grants everything and counts how often it was asked. The counter is mutable because the
// interface's method is const.
struct CountingProbe : PermissionProbe {
    mutable int asked = 0;
    bool accessibilityTrusted() const override {
        ++asked;
        return true;
    }
    ClipboardAccess clipboardAccess() const override { return ClipboardAccess::alwaysAllow; }
};

// Plain text only takes the text representation if there is one, even an empty one, then the paths
// of file URLs, and otherwise writes the content as it is.
TEST(PasterTest, WritesItemsAsAskedFor) {
    const ClipSnapshot twoItems{{{rep(PT::plainText, "one"), rep(PT::html, "<b>one</b>")}, {rep(PT::plainText, "two")}}};
    const ClipSnapshot richText{{{rep(PT::rtf, "{\\rtf1 hi}"), rep(PT::plainText, "hi")}}};
    const ClipSnapshot twoFiles{{{rep(PT::fileURL, "file:///home/u/a%20b.txt")}, {rep(PT::fileURL, "file:///tmp/%C3%A9.png")}}};
    const ClipSnapshot pngOnly{{{rep(PT::png, "\x89PNG")}}};
    const ClipSnapshot emptyText{{{rep(PT::plainText, ""), rep(PT::fileURL, "file:///tmp/x")}}};
    const ClipSnapshot latin1{{{rep(PT::plainText, "caf\xe9"), rep(PT::html, "<b>caf\xe9</b>"), rep(PT::fileURL, "file:///tmp/x")}}};
    // The first two can't be turned into a path: one is not UTF-8 and the other has an unclosed
    // bracket. Only /ok is left, with no blank lines for the others.
    const ClipSnapshot badURLs{{{rep(PT::fileURL, "\xff")}, {rep(PT::fileURL, "http://[::1")}, {rep(PT::fileURL, "file:///ok")}}};

    struct Case {
        const char* name;
        // A reference is enough: the named snapshots outlive the table, and the temporary
        // ClipSnapshot{} in the last row lives as long as the array it initialises.
        const ClipSnapshot& snapshot;
        bool plainTextOnly;
        bool marked;
        std::vector<Item> written;
    };
    const Case cases[] = {
        {"two items, marked: the marker goes on the first only", twoItems, false, true,
         {{rep(PT::plainText, "one"), rep(PT::html, "<b>one</b>"), marker}, {rep(PT::plainText, "two")}}},
        {"unmarked", twoItems, false, false, twoItems.items},
        {"plain text only of rich text", richText, true, true, {{rep(PT::plainText, "hi"), marker}}},
        {"plain text only of two files: their paths", twoFiles, true, false,
         {{rep(PT::plainText, "/home/u/a b.txt\n/tmp/\xC3\xA9.png")}}},
        {"plain text only of a PNG writes the PNG", pngOnly, true, true, {{rep(PT::png, "\x89PNG"), marker}}},
        {"empty text is text", emptyText, true, false, {{rep(PT::plainText, "")}}},
        {"text that is not UTF-8 is text, read as capture reads it", latin1, true, false,
         {{rep(PT::plainText, "caf\uFFFD")}}},
        {"pasted whole, it goes out as it came", latin1, false, false, latin1.items},
        {"unreadable URLs are skipped", badURLs, true, false, {{rep(PT::plainText, "/ok")}}},
        {"no items: nothing is written, the marker neither", ClipSnapshot{}, true, true, {}},
    };
    for (const Case& c : cases) {
        FakePasteboard pasteboard;
        // Earlier content makes a missing write visible: the row without items expects an empty
        // pasteboard, not "before".
        pasteboard.copy({{rep(PT::plainText, "before")}});
        CountingKeystroke keystroke;
        CountingProbe probe;
        Paster paster(pasteboard, keystroke, probe, [](const QUrl&) {});
        paster.write(c.snapshot, c.plainTextOnly, c.marked);
        EXPECT_EQ(pasteboard.content(), c.written) << c.name;
        // One write for each call, also with two items or none, so other programs never see a
        // half-written clipboard between two steps.
        EXPECT_EQ(pasteboard.writeCount(), 1) << c.name;
        EXPECT_EQ(keystroke.sent, 0) << c.name;
    }
}

TEST(PasterTest, AsksOnceAndOpensTheExplanationEachTimeEvenAfterARestart) {
    MemorySettingsStore store;
    FakePasteboard pasteboard;
    CountingKeystroke keystroke;
    CountingProbe probe;
    std::vector<QUrl> opened;
    Paster paster(pasteboard, keystroke, probe, [&](const QUrl& url) { opened.push_back(url); });
    {
        // The block ends the first Preferences before the second is made; only the store carries
        // over the fact that the question was asked.
        Preferences prefs(store, "/downloads");
        paster.askForAccessibility(prefs);
        EXPECT_TRUE(prefs.promptedAccessibility());
        EXPECT_EQ(probe.asked, 1);
        EXPECT_EQ(opened, std::vector<QUrl>{SystemSettingsLink::accessibility()}) << "X11 has no prompt to show";
        paster.askForAccessibility(prefs);
        // The second call opens the page again although the flag is already set.
        EXPECT_EQ(opened.size(), 2u);
    }
    Preferences restarted(store, "/downloads");
    paster.askForAccessibility(restarted);
    EXPECT_EQ(opened.size(), 3u);
    // Still one: the stored flag keeps the probe from being asked again, while the page opened all
    // three times.
    EXPECT_EQ(probe.asked, 1);
    EXPECT_TRUE(SystemSettingsLink::accessibility().isLocalFile());
    EXPECT_TRUE(SystemSettingsLink::accessibility().path().endsWith("/README.md"));
}

// The positive half of the check in the write test: the keys go out on this call, and exactly
// once.
TEST(PasterTest, SendsTheKeystrokeThroughItsSender) {
    FakePasteboard pasteboard;
    CountingKeystroke keystroke;
    CountingProbe probe;
    Paster paster(pasteboard, keystroke, probe, [](const QUrl&) {});
    paster.sendPasteKeystroke();
    EXPECT_EQ(keystroke.sent, 1);
}

} // namespace
} // namespace ostrel
