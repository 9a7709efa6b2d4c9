/*
 * Checks how a file name is shortened to a byte limit: only the stem is cut, while the tail, the
 * number and the extension stay whole.
 */
#include "output/OutputName.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(OutputNameTest, TheStemGivesWayByWholeCharactersAndTheRestIsKept) {
    const std::string a251(251, 'a');
    const std::string e130 = [] {
        std::string text;
        for (int i = 0; i < 130; ++i) text += "\xC3\xA9";  // é, two bytes
        return text;
    }();
    // Each character takes three bytes, so a cut can be valid UTF-8 and still strip an accent from
    // its letter.
    const std::string combined = [] {
        std::string text;
        for (int i = 0; i < 100; ++i) text += "e\xCC\x81";  // e and a combining acute accent: one character
        return text;
    }();
    struct Case {
        const char* what;
        OutputName name;
        std::optional<std::string_view> ext;
        int index;
        std::size_t maxBytes;
        std::string expected;
    };
    // Index 0 adds no number. With index 1, " (1).png" takes 8 bytes, leaving 255 - 8 = 247 for
    // the stem. For the é row 251 bytes remain, but 250 is the last whole character; for the
    // combined row it is 83 * 3 = 249. In the last row the result has 14 bytes despite a limit of
    // 10, because the tail and extension are not cut even then.
    const std::vector<Case> cases{
        {"fits exactly", OutputName(a251), "png", 0, 255, a251 + ".png"},
        {"the number takes from the stem", OutputName(a251), "png", 1, 255, std::string(247, 'a') + " (1).png"},
        {"a larger number takes more", OutputName(a251), "png", 9999, 255, std::string(244, 'a') + " (9999).png"},
        {"the tail is kept", OutputName(a251, " under 500KB"), "jpg", 0, 255,
         std::string(239, 'a') + " under 500KB.jpg"},
        {"a page number is kept", OutputName(a251, " 0012"), "png", 2, 255,
         std::string(242, 'a') + " 0012 (2).png"},
        {"no extension", OutputName(a251, " 01"), std::nullopt, 0, 255, std::string(251, 'a') + " 01"},
        {"never half a UTF-8 sequence", OutputName(e130), "png", 0, 255, e130.substr(0, 250) + ".png"},
        {"never half a character", OutputName(combined), "png", 0, 255, combined.substr(0, 249) + ".png"},
        {"a short name is untouched", OutputName("photo", " under 5MB"), "jpg", 3, 255, "photo under 5MB (3).jpg"},
        {"no limit", OutputName(a251 + a251), "png", 1, std::string::npos, a251 + a251 + " (1).png"},
        {"nothing left of the stem", OutputName("photo", " under 5MB"), "jpg", 0, 10, " under 5MB.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.name.fitted(c.ext, c.index, c.maxBytes), c.expected);
    }
}

} // namespace
} // namespace ostrel
