/*
 * Checks how TextDecoding turns raw bytes into a QString, for plain text and for HTML. Inputs are
 * spelled out as bytes, so the encoding of this source does not affect them, and the results are
 * compared with text made from UTF-8.
 */
#include "document/TextDecoding.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Taking ints lets characters and values above 127 stand in one list without narrowing errors.
Bytes bytes(std::initializer_list<int> values) {
    Bytes result;
    for (int value : values) result.push_back(static_cast<std::uint8_t>(value));
    return result;
}

TEST(TextDecodingTest, PlainTextFollowsItsByteOrderMarkElseUTF8ElseWindows1252) {
    struct Case {
        const char* what;
        Bytes input;
        QString expected;
    };
    // In the case of unassigned bytes, the final 0xC3 would start a two-byte UTF-8 sequence that
    // never ends, and 0x81 and 0x8D keep their values as code points.
    const Case cases[] = {
        {"UTF-8 with a mark", bytes({0xEF, 0xBB, 0xBF, 'h', 0xC3, 0xA9}), QString::fromUtf8("hé")},
        {"UTF-8 without a mark", toBytes("na\xC3\xAFve \xE2\x82\xAC"), QString::fromUtf8("naïve €")},
        {"UTF-16 little-endian", bytes({0xFF, 0xFE, 'h', 0, 0xE9, 0, 0xAC, 0x20}), QString::fromUtf8("hé€")},
        {"UTF-16 big-endian", bytes({0xFE, 0xFF, 0, 'h', 0, 0xE9, 0x20, 0xAC}), QString::fromUtf8("hé€")},
        {"Windows-1252", bytes({0x80, ' ', 'c', 'a', 'f', 0xE9, ' ', 0x93, 'q', 0x94, ' ', 0x9F}),
         QString::fromUtf8("€ café “q” Ÿ")},
        {"unassigned Windows-1252 bytes", bytes({0x81, 0x8D, 0xC3}), QString(QChar(0x81)) + QChar(0x8D) + QChar(0xC3)},
        {"empty", {}, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(TextDecoding::plainText(c.input), c.expected) << c.what;
}

TEST(TextDecodingTest, HTMLTakesTheEncodingItDeclares) {
    // Byte 0x80 is a control character in ISO 8859-1 proper; expecting € means that this label is
    // read as Windows-1252.
    const Bytes latin = toBytes("<html><head><meta charset=\"iso-8859-1\"></head><body>caf\xE9 \x80</body></html>");
    EXPECT_TRUE(TextDecoding::html(latin).contains(QString::fromUtf8("café €")));
    const Bytes utf8 = toBytes("<html><head><meta charset=\"utf-8\"></head><body>caf\xC3\xA9</body></html>");
    EXPECT_TRUE(TextDecoding::html(utf8).contains(QString::fromUtf8("café")));
    // Without a declaration, bytes that are not UTF-8 are taken as Windows-1252.
    EXPECT_TRUE(TextDecoding::html(toBytes("<p>caf\xE9</p>")).contains(QString::fromUtf8("café")));
}

} // namespace
} // namespace ostrel
