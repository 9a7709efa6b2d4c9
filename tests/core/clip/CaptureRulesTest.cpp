/*
 * Checks the rules that decide what is kept from a copied clip. They can refuse a clip by its
 * types or source app, choose which types to read and in what order, drop data that is empty or
 * too large, and add plain text where only rich text exists. Each step takes a value and returns a
 * result, so the tests call them separately on hand-built snapshots. A fake extractor stands in
 * for rich text reading and notes which types it was asked for.
 */
#include "clip/CaptureRules.h"
#include "clip/PasteboardType.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Types = std::vector<std::string>;

ClipRepresentation rep(std::string_view type, std::string_view data) { return {std::string(type), toBytes(data)}; }
// Only the length matters to the size checks, so the content is one repeated byte.
ClipRepresentation repOfSize(std::string_view type, std::size_t size) { return {std::string(type), Bytes(size, 0x41)}; }

// The argument holds just the user's own ignored apps; the constructor adds the built-in ones.
CaptureRules defaultRules(std::unordered_set<std::string> ignored = {}) {
    return CaptureRules(defaultMaxRepresentationBytes, std::move(ignored));
}

// The display name is the same for each app built here, so only the bundle id can make results
// differ.
SourceApp app(std::string bundleID) { return SourceApp{std::move(bundleID), std::string("Some App")}; }

TEST(CaptureRulesTest, DefaultPasswordManagersAreAlwaysIgnored) {
    const auto rules = defaultRules({"org.example.Mine"});
    EXPECT_TRUE(rules.ignoredBundleIDs.contains("org.example.Mine"));
    EXPECT_TRUE(rules.ignoredBundleIDs.contains("com.bitwarden.desktop"));
    // One app from the user plus six built-in ones. Adding a built-in app means raising this
    // number.
    EXPECT_EQ(rules.ignoredBundleIDs.size(), 7u);
}

// One matching type anywhere in the list is enough to ignore a clip, even when ordinary text comes
// first. The source is matched by bundle id alone, with case respected: an app named "Bitwarden"
// without an id is not ignored. A missing source or an empty type list gives no reason to ignore.
TEST(CaptureRulesTest, ShouldIgnoreDecisionTable) {
    const auto rules = defaultRules({"org.example.Ignored"});
    struct Case {
        const char* name;
        Types types;
        std::optional<SourceApp> source;
        bool ignored;
    };
    const std::vector<Case> cases{
        {"ordinary text from an ordinary app", {"public.utf8-plain-text"}, app("org.example.Editor"), false},
        {"concealed type on a later item", {"public.utf8-plain-text", "public.html", "org.nspasteboard.ConcealedType"},
         app("org.example.Editor"), true},
        {"restore marker", {"public.utf8-plain-text", "org.ostrel.Ostrel.restored"}, std::nullopt, true},
        {"keeweb marker", {"net.antelle.keeweb"}, std::nullopt, true},
        {"default ignored app with empty user list", {"public.utf8-plain-text"}, app("com.bitwarden.desktop"), true},
        {"user ignored app", {"public.utf8-plain-text"}, app("org.example.Ignored"), true},
        {"bundle ids compare exactly", {"public.utf8-plain-text"}, app("org.example.ignored"), false},
        {"no bundle id is never ignored by app", {"public.utf8-plain-text"},
         SourceApp{std::nullopt, std::string("Bitwarden")}, false},
        {"no source at all", {"public.utf8-plain-text"}, std::nullopt, false},
        {"no types", {}, app("org.example.Editor"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(rules.shouldIgnore(c.types, c.source), c.ignored) << c.name;
    EXPECT_FALSE(defaultRules().shouldIgnore({"public.utf8-plain-text"}, app("org.example.Ignored")))
        << "an ignored app is only ignored while it is in the rules";
}

TEST(CaptureRulesTest, TypesToReadFollowsKeptOrder) {
    const auto rules = defaultRules();
    // The result follows the rules' own order, not the order offered, and unknown types drop out.
    EXPECT_EQ(rules.typesToRead({"public.html", "public.utf8-plain-text", "com.example.private"}),
              (Types{"public.utf8-plain-text", "public.html"}));
    // "public.png" is offered twice but is to be read once.
    EXPECT_EQ(rules.typesToRead({"public.url", "public.file-url", "public.png", "public.png"}),
              (Types{"public.png", "public.file-url", "public.url"}));
    EXPECT_TRUE(rules.typesToRead({"com.example.private", "org.nspasteboard.ConcealedType"}).empty());
}

TEST(CaptureRulesTest, TrimKeepsRepresentationsUpToTheLimit) {
    const auto rules = defaultRules();
    // The limit is 52,428,800 bytes, which is 50 x 1024 x 1024, and data of exactly that size
    // stays. Item 0 loses its TIFF, one byte over. Item 1 loses its only entry and goes as a
    // whole. Item 2 loses its empty text but keeps the HTML, and item 3 is left with nothing and
    // goes too, so two of the four items remain.
    const ClipSnapshot snapshot{{
        {repOfSize("public.png", 52'428'800), repOfSize("public.tiff", 52'428'801)},
        {repOfSize("public.png", 52'428'801)},
        {rep("public.utf8-plain-text", ""), rep("public.html", "<p>x</p>")},
        {rep("public.utf8-plain-text", "")},
    }};
    const ClipSnapshot trimmed = rules.trim(snapshot);
    ASSERT_EQ(trimmed.items.size(), 2u);
    ASSERT_EQ(trimmed.items[0].size(), 1u);
    EXPECT_EQ(trimmed.items[0][0].type, "public.png");
    EXPECT_EQ(trimmed.items[0][0].data.size(), 52'428'800u);
    EXPECT_EQ(trimmed.items[1], (ClipPasteboardItem{rep("public.html", "<p>x</p>")}));
}

TEST(CaptureRulesTest, TrimUsesTheRulesLimit) {
    // With a limit of 3, "abc" fits exactly and "abcd" is one byte too long. The made-up types
    // survive, so trimming looks at sizes and not at types.
    const CaptureRules small(3, {});
    const ClipSnapshot snapshot{{{rep("a", "abc"), rep("b", "abcd"), rep("c", "ab")}}};
    EXPECT_EQ(small.trim(snapshot), (ClipSnapshot{{{rep("a", "abc"), rep("c", "ab")}}}));
}

// An extractor that reads the bytes as the text itself and records what it was asked.
struct RecordingExtractor {
    std::vector<std::string> asked;
    // When set, names the one type whose extraction fails; other types still succeed.
    std::optional<std::string> failFor;

    PlainTextExtractor function() {
        // The lambda holds a pointer to this object, so the extractor must stay alive and in place
        // while the function is in use.
        return [this](std::string_view type, const Bytes& data) -> std::optional<std::string> {
            // Recorded before the failure check, so failed attempts show up in the list as well.
            asked.emplace_back(type);
            if (failFor && *failFor == type) return std::nullopt;
            return toString(data);
        };
    }
};

TEST(CaptureRulesTest, AddingPlainTextUsesTheFirstRichTypeWithText) {
    const auto rules = defaultRules();
    RecordingExtractor extractor;
    // The RTF stands second and yields only white space, so it is asked first, found useless, and
    // the HTML is tried next.
    const ClipSnapshot snapshot{{{rep("public.html", "from html"), rep("public.rtf", "   \n\t ")}}};
    const ClipSnapshot result = rules.addingPlainText(snapshot, extractor.function());
    EXPECT_EQ(extractor.asked, (Types{"public.rtf", "public.html"})) << "RTF is tried before HTML";
    ASSERT_EQ(result.items.size(), 1u);
    ASSERT_EQ(result.items[0].size(), 3u);
    // The new text goes after the existing representations, which keep their places 0 and 1.
    EXPECT_EQ(result.items[0][2], rep("public.utf8-plain-text", "from html"));
}

TEST(CaptureRulesTest, AddingPlainTextKeepsUntrimmedTextAndUsesOnlyTheFirstOfAType) {
    const auto rules = defaultRules();
    RecordingExtractor extractor;
    // White space is trimmed only to judge whether there is text; what gets stored keeps its
    // leading spaces and line break. The second RTF entry is never asked about.
    const ClipSnapshot snapshot{{{rep("public.rtf", "  two spaces and a break\n"), rep("public.rtf", "second")}}};
    const ClipSnapshot result = rules.addingPlainText(snapshot, extractor.function());
    EXPECT_EQ(extractor.asked, Types{"public.rtf"});
    EXPECT_EQ(result.items[0].back(), rep("public.utf8-plain-text", "  two spaces and a break\n"));
}

TEST(CaptureRulesTest, AddingPlainTextLeavesItemsThatNeedNone) {
    const auto rules = defaultRules();
    RecordingExtractor extractor;
    extractor.failFor = "public.rtf";
    const ClipSnapshot snapshot{{
        {rep("public.utf8-plain-text", ""), rep("public.rtf", "rich")},  // plain text present, even empty
        {rep("public.png", "png")},                                     // nothing to extract from
        {rep("public.rtf", "unreadable")},                               // extraction fails
        {rep("public.html", "\u00a0\u3000")},                             // only Unicode white space
        {rep("public.rtf", "unreadable"), rep("com.apple.flat-rtfd", "rtfd text")},
    }};
    const ClipSnapshot result = rules.addingPlainText(snapshot, extractor.function());
    ASSERT_EQ(result.items.size(), 5u);
    // Items 0 to 3 must come back exactly as they went in, each for a different reason. Item 4
    // shows that a failed RTF read moves on to the next rich type instead of giving up on the
    // item.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(result.items[i], snapshot.items[i]) << "item " << i;
    EXPECT_EQ(result.items[4].back(), rep("public.utf8-plain-text", "rtfd text"));
}

} // namespace
} // namespace ostrel
