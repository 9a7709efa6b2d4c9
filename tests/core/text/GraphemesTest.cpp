/*
 * Checks counting, cutting and visiting text by grapheme clusters, the units a reader takes for
 * single characters, where one cluster may span several code points and many bytes.
 */
#include "text/Graphemes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

TEST(GraphemesTest, CountsUserPerceivedCharacters) {
    struct Case {
        std::string_view text;
        std::size_t count;
    };
    const std::vector<Case> cases{
        {"", 0},
        {"abc", 3},
        {"e\u0301\u0323", 1},                                        // a letter with two marks
        {"\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", 1},  // a family joined by ZWJ
        {"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 2},             // two flags
        {"\U0001F44D\U0001F3FD", 1},                                 // a skin-tone modifier
        {"\u1100\u1161\u11A8", 1},                                   // Hangul jamo of one syllable
        {"\r\n", 1},
        {"\u0915\u094D\u0937", 1},                                   // a Devanagari conjunct
        {"a\xff\xfe", 3},                                            // ill-formed bytes count one each
    };
    for (const auto& c : cases) EXPECT_EQ(countGraphemes(c.text), c.count) << c.text;
}

TEST(GraphemesTest, CutsBetweenClusters) {
    // Four clusters: the accented e, x, a flag made of two code points, and y. A cut at 3
    // therefore ends after the whole flag.
    const std::string_view text = "e\u0301x\U0001F1EB\U0001F1F7y";
    EXPECT_EQ(prefixGraphemes(text, 0), "");
    EXPECT_EQ(prefixGraphemes(text, 1), "e\u0301");
    EXPECT_EQ(prefixGraphemes(text, 3), "e\u0301x\U0001F1EB\U0001F1F7");
    EXPECT_EQ(prefixGraphemes(text, 4), text);
    EXPECT_EQ(prefixGraphemes(text, 100), text);
    EXPECT_EQ(prefixGraphemes("", 5), "");
    // The literal is split because a c right after \xff would be read as another hex digit. The
    // stray byte counts as the third cluster.
    EXPECT_EQ(prefixGraphemes("ab\xff" "c", 3), "ab\xff");
}

TEST(GraphemesTest, VisitsEachClusterInOrderUntilTold) {
    std::vector<std::string> seen;
    // A carriage return and line feed form one cluster, while the line feed at the end stands
    // alone.
    forEachGrapheme("a\r\ne\u0301\U0001F44D\U0001F3FD\n", [&](std::string_view cluster) {
        seen.emplace_back(cluster);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "\r\n", "e\u0301", "\U0001F44D\U0001F3FD", "\n"}));

    seen.clear();
    forEachGrapheme("abc", [&](std::string_view cluster) {
        seen.emplace_back(cluster);
        // Returning false stops the walk after the current cluster, so b is still recorded and c
        // is never visited.
        return seen.size() < 2;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

} // namespace
} // namespace ostrel
