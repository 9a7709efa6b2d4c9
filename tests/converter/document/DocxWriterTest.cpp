/*
 * Writes styled text as a .docx file, reads it back with the project's own reader and compares the
 * characters and formats that survive the round trip. One test also parses the writer's bare
 * document XML, because a forbidden character could be lost on reading and go unnoticed. The last
 * test puts the character filter itself through code points on both sides of the borders XML
 * draws.
 */
#include "document/DocxWriter.h"

#include "TempFolder.h"
#include "TextDocumentProbes.h"
#include "document/DocumentConverter.h"
#include "document/DocxReader.h"
#include "document/XMLCharacters.h"
#include "text/UTF8.h"

#include <pugixml.hpp>

#include <QTextBlock>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::formatOf;

class DocxWriterTest : public ::testing::Test {
protected:
    test::TempFolder folder;

    // Goes through a real file because the reader takes a path. A mismatch in the result can
    // therefore stem from the writer or the reader.
    Document readBack(const StyledText& text) {
        test::writeFile(folder / "written.docx", DocxWriter::write(text));
        return DocxReader::read(folder / "written.docx");
    }
};

TEST_F(DocxWriterTest, RunsComeBackWithTheirAttributes) {
    StyledText text;
    text.append("Plain ");
    text.append("Bold red", TextStyle{"DejaVu Sans", 14, true, false, false, TextColour{255, 0, 0}});
    text.append("\n");
    // DOCX stores font sizes in half points, so 9.5 fits as a whole 19 and can be compared
    // exactly.
    text.append("italic under", TextStyle{"DejaVu Serif", 9.5, false, true, true, std::nullopt});
    const Document document = readBack(text);
    EXPECT_EQ(DocumentConverter::characters(*document.text, false), "Plain Bold red\nitalic under");

    const auto plain = formatOf(*document.text, "Plain ");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->fontPointSize(), 12);  // the document's default
    const auto bold = formatOf(*document.text, "Bold red");
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->fontFamilies().toStringList(), QStringList{"DejaVu Sans"});
    EXPECT_EQ(bold->fontPointSize(), 14);
    EXPECT_EQ(bold->fontWeight(), QFont::Bold);
    EXPECT_FALSE(bold->fontItalic());
    EXPECT_EQ(bold->foreground().color(), QColor(255, 0, 0));
    const auto italic = formatOf(*document.text, "italic under");
    ASSERT_TRUE(italic);
    EXPECT_EQ(italic->fontFamilies().toStringList(), QStringList{"DejaVu Serif"});
    EXPECT_EQ(italic->fontPointSize(), 9.5);
    EXPECT_TRUE(italic->fontItalic());
    EXPECT_TRUE(italic->fontUnderline());
    EXPECT_EQ(italic->fontWeight(), QFont::Normal);
}

TEST_F(DocxWriterTest, OnlyCharactersXMLAllowsAreWrittenAndLineEndsMakeParagraphs) {
    StyledText text;
    // The literals are split because a hex escape would swallow a following letter such as b. EF
    // BF BE and EF BF BF are U+FFFE and U+FFFF, and C3 is a lead byte without its continuation, so
    // it goes while the bracket after it stays.
    text.append("a\x01" "b\x0B" "c\xEF\xBF\xBE" "d\xEF\xBF\xBF" "\xC3(" "e\tf\x1F", TextStyle{"Na\x02me", 11, false, false, false, std::nullopt});
    // CR LF counts as one line end and a lone CR as another, while the double LF leaves an empty
    // paragraph between i and j.
    text.append("g\r\nh\ri\n\nj");
    text.append(" <&> \"quoted\" \xF0\x9F\x98\x80");

    const std::string xml = DocxWriter::documentXML(text);
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_string(xml.c_str()));
    // Parsing alone does not prove this, since pugixml lets through control characters that XML
    // forbids.
    for (const char32_t c : wellFormedCodePoints(xml)) EXPECT_TRUE(isXMLCharacter(c)) << std::hex << int(c);
    EXPECT_TRUE(isValidUTF8(xml));

    const Document document = readBack(text);
    EXPECT_EQ(DocumentConverter::characters(*document.text, false),
              "abcd(e\tfg\nh\ni\n\nj <&> \"quoted\" \xF0\x9F\x98\x80");
    // Stops before g, which was appended without a style. The control character has to vanish from
    // the font name too.
    const auto named = formatOf(*document.text, "abcd(e\tf");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->fontFamilies().toStringList(), QStringList{"Name"});
}

TEST(XMLCharactersTest, XMLLegalTextKeepsExactlyWhatXMLAllows) {
    struct Case {
        char32_t c;
        bool legal;
    };
    for (const Case& k : {Case{0x0, false}, Case{0x8, false}, Case{0x9, true}, Case{0xA, true}, Case{0xC, false},
                          Case{0xD, true}, Case{0x1F, false}, Case{0x20, true}, Case{0xD7FF, true}, Case{0xE000, true},
                          Case{0xFFFD, true}, Case{0xFFFE, false}, Case{0xFFFF, false}, Case{0x10000, true},
                          Case{0x10FFFF, true}}) {
        EXPECT_EQ(isXMLCharacter(k.c), k.legal) << std::hex << int(k.c);
        std::string utf8;
        appendUTF8(utf8, k.c);
        EXPECT_EQ(xmlLegalText("<" + utf8 + ">"), k.legal ? "<" + utf8 + ">" : "<>") << std::hex << int(k.c);
    }
    EXPECT_EQ(xmlLegalText("a\xED\xA0\x80z"), "az");  // an encoded surrogate is no character
}

} // namespace
} // namespace ostrel
