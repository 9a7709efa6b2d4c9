/*
 * Checks that a Word document read in pieces by DocxChunks is typeset to the same pages as one
 * read whole, and where it may be cut. Each test builds a package from generated body XML, writes
 * it to a temporary folder and opens it with a limit of lines per chunk: the largest size_t keeps
 * it whole, and 1 cuts wherever a cut is allowed. One test compares the PDFs made from both
 * readings, the other counts the blocks in each chunk that next() returns until it has no more.
 */
#include "document/DocxChunks.h"

#include "EncodedPictures.h"
#include "PDFFacts.h"
#include "ChunkTypesetting.h"
#include "TempFolder.h"
#include "WordPackages.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using test::paragraphXML;
using test::WordParts;

// The text depends only on its arguments, so each run builds the same document. The step of 3
// shares no factor with the 8 words, so eight words in a row all differ: seed 1 begins "elit lorem
// sit". A count of zero gives an empty string.
std::string words(int count, int seed) {
    static const char* const vocabulary[] = {"lorem", "ipsum", "dolor", "sit", "amet", "elit", "sed", "magna"};
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(i ? " " : "") + vocabulary[(seed * 5 + i * 3) % 8];
    return text;
}

// List 1 is bulleted and list 2 is numbered, each with its first level only.
const std::string numbering =
    "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum>"
    "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl></w:abstractNum>"
    "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"2\"/></w:num>"
    "</w:numbering>";

// A paragraph on the first level of the list with this number, 1 or 2 in the numbering above.
std::string item(const std::string& text, int list) {
    return paragraphXML(text, "", "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" + std::to_string(list) + "\"/></w:numPr>");
}

test::TypesetChunks typesetInChunks(const std::filesystem::path& file, std::size_t chunkLines) {
    DocxChunks source(file, chunkLines, {});
    // The page layout comes from the same source that hands out the chunks.
    return test::typesetChunks(source, source.layout());
}

TEST(DocxChunksTest, AWordDocumentReadInChunksIsTypesetAsItIsInOne) {
    test::TempFolder folder;
    WordParts parts;
    parts.numbering = numbering;
    // The pictures in the body all cite this one relationship, and so share one image part.
    parts.relationships = {{"rIdPicture", test::imageRelationship, "media/p.png"}};
    parts.files["word/media/p.png"] = test::filledPNG(60, 40, Qt::darkGreen);
    const std::string spaced = "<w:spacing w:before=\"120\" w:after=\"240\"/>";
    for (int i = 0; i < 40; ++i) {
        // Lengths run from 30 to 38 words, and every fifth paragraph is bold. The space before and
        // after puts a margin at each place where the document may be cut.
        parts.body += paragraphXML(words(30 + i % 9, i), i % 5 == 0 ? "<w:b/>" : "", spaced);
        if (i % 10 == 3) {
            // A bulleted list, which may start again in the next chunk, and a numbered one, which may not.
            for (int n = 0; n < 4; ++n) parts.body += item(words(8, n), 1);
            // Plain paragraphs stand between the numbered items, so the list reaches across them.
            for (int n = 0; n < 3; ++n) parts.body += item(words(6, n), 2) + paragraphXML(words(12, n), "", spaced);
        }
        if (i % 10 == 6) parts.body += "<w:p>" + test::pictureXML("rIdPicture", 60, 40) + "</w:p>";
        if (i % 10 == 7) {
            parts.body += "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid><w:tr><w:tc>" +
                          paragraphXML(words(4, i)) + "</w:tc><w:tc>" + paragraphXML(words(5, i)) + "</w:tc></w:tr></w:tbl>";
        }
        // A page break alone in its paragraph, after rounds 12, 25 and 38.
        if (i % 13 == 12) parts.body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
        if (i == 20) parts.body += "<w:p><w:pPr><w:sectPr><w:type w:val=\"nextPage\"/></w:sectPr></w:pPr></w:p>";
    }
    parts.body += test::sectionXML(8000, 10000, 720, 720, 720, 720);
    const std::filesystem::path file = folder / "chunks.docx";
    test::writeFile(file, test::wordPackage(parts));

    // With no limit that can be reached, the whole document must come as a single chunk, which the
    // first assertion confirms.
    const auto whole = typesetInChunks(file, std::numeric_limits<std::size_t>::max());
    const auto cut = typesetInChunks(file, 1);
    ASSERT_EQ(whole.chunks, 1u);
    // Guards the comparison: it would prove little if the small limit hardly cut the document.
    EXPECT_GT(cut.chunks, 10u);
    const auto one = test::readPDFFacts(whole.pdf);
    const auto many = test::readPDFFacts(cut.pdf);
    ASSERT_TRUE(one && many);
    EXPECT_GT(one->pages.size(), 4u);
    // The page counts must agree before the loop indexes both lists with one number.
    ASSERT_EQ(many->pages.size(), one->pages.size());
    for (std::size_t page = 0; page < one->pages.size(); ++page) {
        EXPECT_EQ(many->pages[page].text, one->pages[page].text) << "page " << page + 1;
        EXPECT_EQ(many->pages[page].pictures.size(), one->pages[page].pictures.size()) << "page " << page + 1;
    }
    const std::string pdf(cut.pdf.begin(), cut.pdf.end());
    // A second copy of the image would put the last match behind the first.
    EXPECT_EQ(pdf.find("/Subtype /Image"), pdf.rfind("/Subtype /Image")) << "the picture is held once";
}

TEST(DocxChunksTest, ANumberedListIsNeverCutButWhatFollowsItIs) {
    test::TempFolder folder;
    WordParts parts;
    parts.numbering = numbering;
    for (int n = 0; n < 6; ++n) parts.body += item("step " + std::to_string(n), 2) + paragraphXML("note");
    for (int n = 0; n < 6; ++n) parts.body += paragraphXML("after " + std::to_string(n));
    const std::filesystem::path file = folder / "numbered.docx";
    test::writeFile(file, test::wordPackage(parts));
    DocxChunks source(file, 1, {});
    // The first loop writes 12 paragraphs: six steps and the five notes between them make the
    // chunk of 11, and the sixth note and the six paragraphs after it make seven chunks of one.
    std::vector<int> paragraphs;
    while (const auto chunk = source.next()) paragraphs.push_back(chunk->blockCount());
    // The steps and the notes between them go together; the note after the last step may start a chunk.
    EXPECT_EQ(paragraphs, (std::vector<int>{11, 1, 1, 1, 1, 1, 1, 1}));
}

} // namespace
} // namespace ostrel
