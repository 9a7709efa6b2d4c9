/*
 * Runs the document converter on files written into a temporary folder and checks the text, PDFs,
 * failures and file names that come out. The fixture gives each test its own folder and progress
 * recorder: file and word write an input, run converts a list into an outcome, and text and pdf
 * convert one input in memory to its words or to facts read back from the PDF. Several tests pass
 * tiny chunk limits to DocumentReader to cut a document into pieces and compare the result with
 * the whole. Tests that need LibreOffice begin with OSTREL_REQUIRE_LIBREOFFICE.
 */
#include "document/DocumentConverter.h"

#include "EncodedPictures.h"
#include "FailurePrinting.h"
#include "LibreOfficeRunner.h"
#include "PDFFacts.h"
#include "ProgressRecorder.h"
#include "TempFolder.h"
#include "UnusualPictures.h"
#include "WordPackages.h"
#include "document/Document.h"
#include "document/HTMLChunks.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"
#include "vocabulary/DocumentFormat.h"

#include <QImage>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <thread>

namespace ostrel {
namespace {

using test::paragraphXML;
using test::ProgressRecorder;
using test::readFile;
using test::WordParts;
using test::writeFile;

// The exact wording is compared throughout, so a change to either message has to be made here as
// well.
const std::string unreadable = "Ostrel couldn't read this document.";
const std::string empty = "This document has no text.";
const std::string docxType(DocumentFormat::docx);

class DocumentConverterTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    ProgressRecorder progress;

    // The type is taken as given and need not match the bytes; some tests hand over HTML or a Word
    // package under the type of an RTF file.
    InputFile file(const std::string& name, const Bytes& bytes, const std::string& type) {
        writeFile(folder / name, bytes);
        return InputFile{folder / name, InputKind::document, type};
    }
    InputFile word(const std::string& name, const WordParts& parts) { return file(name, test::wordPackage(parts), docxType); }
    InputFile word(const std::string& name, const std::string& body) {
        WordParts parts;
        parts.body = body;
        return word(name, parts);
    }

    // The stop token passed on is empty, so a test that cancels has to call the converter itself.
    ConversionOutcome run(const std::vector<InputFile>& files, DocumentOutput output,
                          const DocumentConverter& converter = DocumentConverter(), ConversionSettings settings = {}) {
        return converter.run(Conversion::document(output), files, settings, progress.callback(), {});
    }

    // The file converted to text, or the message it fails with.
    std::string text(const InputFile& input, const DocumentConverter& converter = DocumentConverter()) {
        try {
            return toString(converter.convert(input, DocumentOutput::plainText));
        } catch (const ConversionError& error) {
            // The prefix keeps a failure from passing for words of the document, and lets one
            // comparison cover either result.
            return "failed: " + error.errorDescription();
        }
    }

    test::PDFFacts pdf(const InputFile& input) {
        // A fatal assertion cannot be used in a function that returns a value. An unreadable PDF
        // is reported and gives empty facts, so callers check the number of pages before they
        // index one.
        const auto facts = test::readPDFFacts(DocumentConverter().convert(input, DocumentOutput::pdf));
        EXPECT_TRUE(facts);
        return facts.value_or(test::PDFFacts{});
    }
};

TEST_F(DocumentConverterTest, OffersPDFThenTextForOneOrEachDocument) {
    const DocumentConverter converter;
    // Nothing exists at this path: the offers must come from the kind and type alone, and the run
    // further down has a file it cannot read.
    const InputFile one{"/p/a.docx", InputKind::document, docxType};
    const std::string note = "Only the words, without fonts, pictures or layout.";
    EXPECT_EQ(converter.offers({one}, {}),
              (std::vector<ConversionOffer>{ConversionOffer(Conversion::document(DocumentOutput::pdf), OfferGroup::to, "PDF"),
                                            ConversionOffer(Conversion::document(DocumentOutput::plainText), OfferGroup::to,
                                                            "Text", note)}));
    // A second input changes only the group, from `to` to `eachTo`; the order, names and note stay
    // the same.
    EXPECT_EQ(converter.offers({one, one}, {}),
              (std::vector<ConversionOffer>{
                  ConversionOffer(Conversion::document(DocumentOutput::pdf), OfferGroup::eachTo, "PDF"),
                  ConversionOffer(Conversion::document(DocumentOutput::plainText), OfferGroup::eachTo, "Text", note)}));
    EXPECT_TRUE(converter.handles(Conversion::document(DocumentOutput::plainText)));
    EXPECT_FALSE(converter.handles(Conversion::pdfToWord()));
    EXPECT_EQ(run({one}, DocumentOutput::pdf, converter).saved.size(), 0u);
    // A conversion that handles() refuses must leave the outcome as it was made, with no failure
    // listed for the file.
    EXPECT_EQ(converter.run(Conversion::pdfToWord(), {one}, {}, progress.callback(), {}), ConversionOutcome{});
}

TEST_F(DocumentConverterTest, EachDocumentIsWrittenUnderAFreeNameAndABrokenOneFailsAlone) {
    WordParts letter;
    // Word measures in twentieths of a point: 12240 × 15840 is a page of 612 × 792 points, and
    // 1440 is a margin of 72. The page size and the place of the first character are checked
    // against these below.
    letter.body = paragraphXML("Dear reader,") + paragraphXML("Kind regards") + test::sectionXML(12240, 15840, 1440, 1440, 1440, 1440);
    const InputFile good = word("letter.docx", letter);
    const InputFile broken = file("broken.docx", toBytes("PK\x03\x04 not really"), docxType);
    // Takes the name the PDF would get, so the converter has to move on to "letter (1).pdf" and
    // leave these bytes alone.
    writeFile(folder / "letter.pdf", "taken");

    // The broken file comes first, so the good one is converted only if the failure does not end
    // the run. Progress still goes 0, 1, 2 of 2, since a failed file counts as done.
    const auto outcome = run({broken, good}, DocumentOutput::pdf);
    EXPECT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "letter (1).pdf"});
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"broken.docx", unreadable}}));
    EXPECT_EQ(progress.calls(), ProgressRecorder::steps({0, 1, 2}, 2));
    EXPECT_EQ(readFile(folder / "letter.pdf"), toBytes("taken"));

    const auto facts = test::readPDFFacts(readFile(outcome.saved[0]));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->title, "letter");
    EXPECT_EQ(facts->creator, "Ostrel");
    ASSERT_EQ(facts->pages.size(), 1u);
    EXPECT_DOUBLE_EQ(facts->pages[0].width, 612);
    EXPECT_DOUBLE_EQ(facts->pages[0].height, 792);
    ASSERT_TRUE(facts->pages[0].firstCharacter);
    EXPECT_NEAR(facts->pages[0].firstCharacter->x1, 72, 1.5);
    EXPECT_NEAR(facts->pages[0].firstCharacter->y1, 72, 4);
    EXPECT_EQ(facts->pages[0].text, "Dear reader,\nKind regards");

    const auto asText = run({good}, DocumentOutput::plainText);
    ASSERT_EQ(asText.saved, std::vector<std::filesystem::path>{folder / "letter.txt"});
    EXPECT_EQ(toString(readFile(asText.saved[0])), "Dear reader,\nKind regards");
}

TEST_F(DocumentConverterTest, TheTextOutputIsCompleteUntrimmedUTF8) {
    // Of the two paragraphs the second is empty, so the text is the first with its spaces and tab,
    // then the line break between them. Trimming at either end would show.
    EXPECT_EQ(text(word("padded.docx", paragraphXML("  ünïcödé  \t") + paragraphXML(""))), "  ünïcödé  \t\n");
    // 0xE9 before "<" is not valid UTF-8, so the page has to be read in a single-byte encoding,
    // where it is é, and written out as UTF-8.
    EXPECT_EQ(text(file("page.html", toBytes("<p>caf\xE9</p><p>two</p>"), "public.html")), "café\ntwo");
}

TEST_F(DocumentConverterTest, OnlyWhiteSpaceIsEmptyForBothOutputsAndNothingIsWritten) {
    // Spaces, a tab, a line break and an empty paragraph: the document has content in its markup,
    // but no visible character and no picture.
    const InputFile blank = word("blank.docx", paragraphXML("   \t ") + "<w:p><w:r><w:br/></w:r></w:p>" + paragraphXML(""));
    for (const DocumentOutput output : allDocumentOutputs) {
        const auto outcome = run({blank}, output);
        EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"blank.docx", empty}}));
        EXPECT_TRUE(outcome.saved.empty());
    }
    // With only the input left in the folder, neither output has left an empty or half-written
    // file.
    EXPECT_EQ(test::listFolder(folder.path()), (std::set<std::string>{"blank.docx"}));
}

TEST_F(DocumentConverterTest, ADocumentOfPicturesOnlyMakesAPDFButNoText) {
    WordParts parts;
    // The id ties the picture in the body to its part, whose target is relative to the word
    // folder: "media/p.png" is the entry "word/media/p.png".
    parts.relationships = {{"rIdPicture", test::imageRelationship, "media/p.png"}};
    parts.files["word/media/p.png"] = test::filledPNG(40, 20, Qt::blue);
    parts.body = "<w:p>" + test::pictureXML("rIdPicture", 40, 20) + "</w:p>";
    const InputFile pictures = word("album.docx", parts);

    const auto asPDF = run({pictures}, DocumentOutput::pdf);
    ASSERT_EQ(asPDF.saved, std::vector<std::filesystem::path>{folder / "album.pdf"});
    const auto facts = test::readPDFFacts(readFile(asPDF.saved[0]));
    ASSERT_TRUE(facts);
    ASSERT_EQ(facts->pages.size(), 1u);
    EXPECT_EQ(facts->pages[0].pictures.size(), 1u);

    const auto asText = run({pictures}, DocumentOutput::plainText);
    // The same file that made a PDF is empty as text, so whether a document is empty depends on
    // the output asked for.
    EXPECT_EQ(asText.failures, (std::vector<ConversionFailure>{{"album.docx", empty}}));
    EXPECT_FALSE(std::filesystem::exists(folder / "album.txt"));
}

TEST_F(DocumentConverterTest, HTMLIsTypesetOnA4AndLoadsNothingFromOutside) {
    // Both files really exist beside the page, so loading either would show: the picture would
    // raise the count of pictures, and the style sheet would push the first character far to the
    // right of the margin.
    writeFile(folder / "secret.png", toBytes(test::filledPNG(30, 30, Qt::blue)));
    writeFile(folder / "style.css", "p { margin-left: 300px; }");
    const std::string inlinePicture = test::base64(test::filledPNG(12, 12, Qt::blue));
    // The page asks for four pictures: by relative path, by file URL, over the network and as data
    // in the page. Only the last brings its own bytes.
    const std::string html = "<html><head><link rel=\"stylesheet\" href=\"style.css\"></head><body>"
                             "<p>Words</p><img src=\"secret.png\"><img src=\"file://" + (folder / "secret.png").string() +
                             "\"><img src=\"http://127.0.0.1:9/x.png\"><img src=\"data:image/png;base64," + inlinePicture +
                             "\"></body></html>";
    const test::PDFFacts facts = pdf(file("page.html", toBytes(html), "public.html"));
    ASSERT_EQ(facts.pages.size(), 1u);
    EXPECT_NEAR(facts.pages[0].width, PageLayout::a4Width, 0.5);
    EXPECT_NEAR(facts.pages[0].height, PageLayout::a4Height, 0.5);
    EXPECT_EQ(facts.pages[0].pictures.size(), 1u);  // only the one written into the page itself
    ASSERT_TRUE(facts.pages[0].firstCharacter);
    EXPECT_NEAR(facts.pages[0].firstCharacter->x1, 72, 1.5);  // the style sheet beside it was not read
}

std::string repeated(std::string_view chunk, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += chunk;
    return result;
}

// HTML with `depth` elements of `open` around a word, each closed by `close`.
std::string nestedHTML(std::string_view open, std::string_view close, int depth) {
    // With a depth of 2 and "<div>" this gives "<div><div>deep</div></div>", so the word sits at
    // the innermost level and is lost if a level is.
    return repeated(open, depth) + "deep" + repeated(close, depth);
}

TEST_F(DocumentConverterTest, HTMLNestedPastItsLimitsFailsBeforeItIsRead) {
    // 5,000 levels of tables ran out of stack, and 100,000 levels of elements took minutes to read;
    // now each fails at once.
    const std::string table = "<table border=1><tr><td>", tableEnd = "</td></tr></table>";
    // The second row is a single level past the limit and checks the limit itself. In the last,
    // each stray end tag closes nothing, so a count that took one off for every end tag would stay
    // near 0 while the real depth grows to 100,000.
    const std::vector<std::pair<const char*, std::string>> hostile{
        {"tables deep enough to take the stack", nestedHTML(table, tableEnd, 5'000)},
        {"elements past their depth", nestedHTML("<div>", "</div>", DocumentLimits::htmlDepth + 1)},
        {"a hundred thousand levels", nestedHTML("<div>", "</div>", 100'000)},
        {"levels that stray end tags do not close", repeated("<div></span>", 100'000) + "deep"},
    };
    for (const auto& [name, html] : hostile) {
        EXPECT_EQ(text(file("deep.html", toBytes(html), "public.html")), "failed: " + unreadable) << name;
    }
    // Within the limits a document reads, and its PDF is made.
    const InputFile deepest = file("deepest.html",
                                   toBytes(nestedHTML(table, tableEnd, DocumentLimits::tableDepth) +
                                           nestedHTML("<div>", "</div>", DocumentLimits::htmlDepth - 2)),
                                   "public.html");
    // Both nests hold the word once and stand side by side, so their depths do not add up. Line
    // breaks from the table cells are of no interest here and are taken out, which leaves the two
    // words joined.
    std::string words = text(deepest);
    std::erase(words, '\n');
    EXPECT_EQ(words, "deepdeep");
    EXPECT_EQ(pdf(deepest).pages.size(), 1u);
}

TEST_F(DocumentConverterTest, HTMLTablesNestedPastTheirDepthConvert) {
    // Saved e-mails and old newsletters nest tables deeper than the layout can afford: 12 levels, a
    // few hundred bytes, failed as unreadable. Past the depth they are laid out as plain blocks.
    const std::string table = "<table border=1><tr><td>", tableEnd = "</td></tr></table>";
    // The depth is passed by a single level, by a dozen tables without borders, and by 25 levels
    // with and without end tags. Tables that are never closed nest just like closed ones and must
    // be flattened too.
    const std::vector<std::pair<const char*, std::string>> documents{
        {"just past the depth", nestedHTML(table, tableEnd, DocumentLimits::tableDepth + 1)},
        {"twelve levels", nestedHTML("<table><tr><td>", "</td></tr></table>", 12)},
        {"unclosed tables", repeated(table, 25) + "deep"},
        {"twenty-five levels", nestedHTML(table, tableEnd, 25)},
    };
    for (const auto& [name, html] : documents) {
        const InputFile input = file("nested.html", toBytes(html), "public.html");
        std::string words = text(input);
        std::erase(words, '\n');
        EXPECT_EQ(words, "deep") << name;
        const test::PDFFacts facts = pdf(input);
        ASSERT_EQ(facts.pages.size(), 1u) << name;
        // The text alone does not prove that the layout worked, so the word must also be found on
        // the page that was drawn.
        EXPECT_NE(facts.pages[0].text.find("deep"), std::string::npos) << name;
    }
}

TEST_F(DocumentConverterTest, APictureShownAgainIsStoredOnce) {
    // One picture shown five times made five copies of it in the PDF.
    const std::string picture = test::base64(test::filledPNG(40, 30, Qt::blue));
    std::string html = "<p>Pictures</p>";
    // The picture's data is written out in full each time, so only the equal bytes tell that the
    // five are one picture.
    for (int i = 0; i < 5; ++i) html += "<p><img src=\"data:image/png;base64," + picture + "\"></p>";
    const Bytes fromHTML = DocumentConverter().convert(file("album.html", toBytes(html), "public.html"), DocumentOutput::pdf);
    ASSERT_EQ(test::readPDFFacts(fromHTML)->pages.at(0).pictures.size(), 5u);
    // The page still shows five pictures while the file holds one image: the first count is of
    // places on the page, this one of stored objects.
    EXPECT_EQ(test::imageObjects(fromHTML), 1u);

    WordParts parts;
    parts.relationships = {{"rIdPicture", test::imageRelationship, "media/blue.png"}};
    parts.files["word/media/blue.png"] = test::filledPNG(40, 30, Qt::blue);
    // Here all five places name the same relationship, so the sharing is already in the package,
    // unlike in the HTML above.
    for (int i = 0; i < 5; ++i) parts.body += "<w:p>" + test::pictureXML("rIdPicture", 40, 30) + "</w:p>";
    const Bytes fromWord = DocumentConverter().convert(word("album.docx", parts), DocumentOutput::pdf);
    ASSERT_EQ(test::readPDFFacts(fromWord)->pages.at(0).pictures.size(), 5u);
    EXPECT_EQ(test::imageObjects(fromWord), 1u);
}

// The words of `text`, split at white space.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

TEST_F(DocumentConverterTest, HTMLReadInChunksHasTheTextOfTheWhole) {
    std::string html = "<html><head><title>T</title></head><body><h1>Title</h1>";
    for (int i = 0; i < 6; ++i) {
        // The markup is chosen to be awkward to cut: paragraphs and list items ended only by the
        // next one, two tables in a row, line breaks that count inside preformatted text, and a
        // table inside a division. A cut in the wrong place would add, drop or merge a line.
        html += "<p>paragraph " + std::to_string(i) + "<p>ended by the next " + std::to_string(i) + "</p>";
        html += "<table border=1><tr><td>cell " + std::to_string(i) + "</td><td>more</td></tr></table>";
        html += "<table><tr><td>next table</td></tr></table><ul><li>item<li>item</ul><pre>  pre\n formatted</pre>";
        html += "<div><table><tr><td>in a division</td></tr></table></div><blockquote>quoted</blockquote><hr>";
    }
    const InputFile input = file("chunks.html", toBytes(html), "public.html");
    // Without this the comparison below could pass by comparing the whole with itself. Six rounds
    // of the loop must give at least two chunks each.
    ASSERT_GE(HTMLChunks(toBytes(html), 1).count(), 12u);
    // A limit one byte above the size of the page keeps it in one piece, while a limit of 1 is
    // reached at once and so asks for as many cuts as possible.
    const DocumentConverter whole(DocumentReader(OfficeConverter(), {.htmlBytes = html.size() + 1}));
    const DocumentConverter cut(DocumentReader(OfficeConverter(), {.htmlBytes = 1}));
    EXPECT_EQ(text(input, cut), text(input, whole));
}

TEST_F(DocumentConverterTest, WordAndHTMLDocumentsAreReadInChunks) {
    // A single paragraph already reaches either limit, so three paragraphs must come out as three
    // chunks in both formats. The chunks are counted by taking them until there are none.
    const DocumentReader reader(OfficeConverter(), {.htmlBytes = 1, .wordLines = 1});
    const auto countChunks = [&](const InputFile& input) {
        Document document = reader.read(input);
        int chunks = 0;
        while (document.nextChunk()) ++chunks;
        return chunks;
    };
    EXPECT_EQ(countChunks(word("three.docx", paragraphXML("one") + paragraphXML("two") + paragraphXML("three"))), 3);
    EXPECT_EQ(countChunks(file("three.html", toBytes("<p>one<p>two<p>three"), "public.html")), 3);
}

TEST_F(DocumentConverterTest, AnHTMLDocumentIsHeldOneChunkAtATimeAndLosesNothing) {
    std::string html = "<html><head><style>p { text-align: justify }</style></head><body>";
    std::string expected;
    for (int i = 0; i < 600; ++i) {
        std::string paragraph;
        // Numbers run on within a paragraph, and each paragraph starts 41 further: the first holds
        // w0 to w39, the second w41 to w80, wrapping at 997. Neighbouring paragraphs therefore
        // differ, and a lost, doubled or swapped piece changes the sequence.
        for (int word = 0; word < 40; ++word) paragraph += (word ? " w" : "w") + std::to_string((i * 41 + word) % 997);
        html += (i % 50 == 0 ? "<h2>Part " + std::to_string(i) + "</h2>" : "") + "<p>" + paragraph + "</p>\n";
        // Built alongside the page with single spaces. Only words are compared in the end, so line
        // and page breaks in the PDF do not matter.
        expected += (i % 50 == 0 ? "Part " + std::to_string(i) + " " : "") + paragraph + " ";
    }
    const InputFile input = file("long.html", toBytes(html), "public.html");
    // The page is about 120,000 bytes and the limit 32,768, so there have to be several chunks for
    // the count of living documents to mean anything.
    ASSERT_GE(HTMLChunks(toBytes(html), 32 << 10).count(), 4u);

    // The count is shared by the whole process, so what earlier tests left in it is cleared right
    // before the conversion. A peak of 1 afterwards means that each chunk was let go before the
    // next was built.
    BoundedTextDocument::resetMostAlive();
    const Bytes bytes = DocumentConverter(DocumentReader(OfficeConverter(), {.htmlBytes = 32 << 10})).convert(input, DocumentOutput::pdf);
    EXPECT_EQ(BoundedTextDocument::mostAlive(), 1);
    const auto facts = test::readPDFFacts(bytes);
    ASSERT_TRUE(facts);
    EXPECT_GT(facts->pages.size(), 10u);
    // Every word once, in order: none lost where the chunks meet, none drawn twice where pages break.
    EXPECT_EQ(wordsOf(facts->allText()), wordsOf(expected));
}

TEST_F(DocumentConverterTest, ADocumentThatFailsInALaterChunkFailsAloneAndLeavesNothing) {
    // Many pages of text, then a picture that claims more pixels than a document may hold: the
    // chunks before it are typeset and written out before the picture is read.
    std::string html = "<html><body>";
    std::string body;
    for (int i = 0; i < 400; ++i) {
        std::string paragraph;
        for (int word = 0; word < 40; ++word) paragraph += " w" + std::to_string((i * 37 + word) % 991);
        html += "<p>" + paragraph + "</p>";
        // The same paragraphs go into the Word body, so that both formats have a long run of good
        // pages before the picture.
        body += paragraphXML(paragraph);
    }
    // Only the header claims this size, 1.6 billion pixels, so the limit can be tested without
    // making such a picture.
    const Bytes huge = test::pngDeclaring(40'000, 40'000);
    html += "<p><img src=\"data:image/png;base64," + test::base64(toString(huge)) + "\"></p></body></html>";
    WordParts parts;
    parts.relationships = {{"rIdHuge", test::imageRelationship, "media/huge.png"}};
    parts.files["word/media/huge.png"] = toString(huge);
    parts.body = body + "<w:p>" + test::pictureXML("rIdHuge", 40'000, 40'000) + "</w:p>";
    const InputFile page = file("page.html", toBytes(html), "public.html");
    const InputFile report = word("report.docx", parts);
    const InputFile good = word("good.docx", paragraphXML("fine"));
    // Confirms that the page is cut into many chunks at this limit, so that the picture at its end
    // is reached late.
    ASSERT_GE(HTMLChunks(toBytes(html), 4 << 10).count(), 10u);

    const DocumentConverter chunks(DocumentReader(OfficeConverter(), {.htmlBytes = 4 << 10, .wordLines = 20}));
    for (const InputFile& input : {page, report}) {
        std::size_t handedOn = 0;
        // write hands on the PDF in pieces as they are made. Counting them shows that output had
        // begun before the exception, so whoever receives the pieces has to throw away what came
        // so far.
        const auto count = [&](std::span<const std::uint8_t> bytes) { handedOn += bytes.size(); };
        EXPECT_THROW(chunks.write(input, DocumentOutput::pdf, count), ConversionError) << input.url;
        EXPECT_GT(handedOn, 0u) << input.url << ": the failure comes after output was handed on";
    }
    const auto outcome = run({page, report, good}, DocumentOutput::pdf, chunks);
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"page.html", unreadable}, {"report.docx", unreadable}}));
    EXPECT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "good.pdf"});
    // Neither failed document left part of a PDF behind, although both had begun to write one, and
    // the document after them was still converted.
    EXPECT_EQ(test::listFolder(folder.path()), (std::set<std::string>{"page.html", "report.docx", "good.docx", "good.pdf"}));
}

TEST_F(DocumentConverterTest, WordJPEGsShownWholeGoIntoThePDFAsTheyAre) {
    QImage colour(160, 120, QImage::Format_RGB32);
    colour.fill(QColor(200, 40, 40));
    QImage grey(80, 60, QImage::Format_Grayscale8);
    grey.fill(QColor(90, 90, 90));
    QImage large(1600, 1200, QImage::Format_RGB32);
    large.fill(QColor(40, 40, 200));
    WordParts parts;
    parts.relationships = {{"rIdColour", test::imageRelationship, "media/colour.jpeg"},
                           {"rIdGrey", test::imageRelationship, "media/grey.jpeg"},
                           {"rIdLarge", test::imageRelationship, "media/large.jpeg"}};
    // The encoded files are kept in parts so that their exact bytes can be searched for in the PDF
    // afterwards.
    parts.files["word/media/colour.jpeg"] = test::encoded(colour, "JPEG", 80);
    parts.files["word/media/grey.jpeg"] = test::encoded(grey, "JPEG", 80);
    parts.files["word/media/large.jpeg"] = test::encoded(large, "JPEG", 80);
    // The colour picture twice at its size; the grey one at twice its size; the large one at a tenth,
    // which is decoded no larger than needed and so encoded again.
    parts.body = "<w:p>" + test::pictureXML("rIdColour", 160, 120) + "</w:p><w:p>" + test::pictureXML("rIdGrey", 160, 120) +
                 "</w:p><w:p>" + test::pictureXML("rIdColour", 160, 120) + "</w:p><w:p>" +
                 test::pictureXML("rIdLarge", 160, 120) + "</w:p>";
    const Bytes bytes = DocumentConverter().convert(word("album.docx", parts), DocumentOutput::pdf);
    const std::string pdf(bytes.begin(), bytes.end());
    // Finding the complete JPEG inside the PDF means that it was stored untouched. A picture
    // decoded and encoded again would have other bytes, even if it looked the same.
    EXPECT_NE(pdf.find(parts.files["word/media/colour.jpeg"]), std::string::npos);
    EXPECT_NE(pdf.find(parts.files["word/media/grey.jpeg"]), std::string::npos);
    EXPECT_EQ(pdf.find(parts.files["word/media/large.jpeg"]), std::string::npos);
    // Four places on the page but three stored images, as the colour picture is shared by two of
    // them.
    EXPECT_EQ(test::imageObjects(bytes), 3u);

    const auto facts = test::readPDFFacts(bytes);
    ASSERT_TRUE(facts);
    ASSERT_EQ(facts->pages.size(), 1u);
    ASSERT_EQ(facts->pages[0].pictures.size(), 4u);
    // Each shows its own picture where it stands, in its own colours.
    const auto colourAtMiddle = [&](const test::PDFFacts::Rect& area) {
        // Samples the middle of the picture, where neither its edge nor the page around it can mix
        // into the colour.
        return QColor::fromRgb(test::colourAt(bytes, 0, static_cast<int>((area.x1 + area.x2) / 2),
                                              static_cast<int>((area.y1 + area.y2) / 2)));
    };
    auto pictures = facts->pages[0].pictures;
    // The order in which the PDF lists its pictures is not relied on. Sorted from top to bottom
    // they follow the body: colour, grey, colour, large.
    std::sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) { return a.y1 < b.y1; });
    const std::vector<QColor> expected{QColor(200, 40, 40), QColor(90, 90, 90), QColor(200, 40, 40), QColor(40, 40, 200)};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QColor shown = colourAtMiddle(pictures[i]);
        // JPEG encoding and drawing shift the values a little, so a few steps are allowed, far
        // fewer than the distance between the three colours.
        EXPECT_NEAR(shown.red(), expected[i].red(), 6) << i;
        EXPECT_NEAR(shown.green(), expected[i].green(), 6) << i;
        EXPECT_NEAR(shown.blue(), expected[i].blue(), 6) << i;
    }
}

TEST_F(DocumentConverterTest, AFileOfAnotherTypeIsReadByWhatItHolds) {
    EXPECT_EQ(text(file("notes.rtf", toBytes("just plain words\n"), "public.rtf")), "just plain words\n");
    // The first two bytes are the mark of little-endian UTF-16. They must steer the decoding and
    // not show up in the text.
    EXPECT_EQ(text(file("wide.rtf", Bytes{0xFF, 0xFE, 'h', 0, 'i', 0}, "public.rtf")), "hi");
    // 0xEF starts a longer sequence in UTF-8, but "v" cannot continue it, so the bytes are taken
    // as single-byte text, in which it is ï.
    EXPECT_EQ(text(file("old.rtf", toBytes("na\xEFve"), "public.rtf")), "naïve");
    EXPECT_EQ(text(file("page.rtf", toBytes("<!DOCTYPE html><html><body><p>marked up</p></body></html>"), "public.rtf")),
              "marked up");
    WordParts parts;
    parts.body = paragraphXML("zipped words");
    EXPECT_EQ(text(file("renamed.rtf", test::wordPackage(parts), "public.rtf")), "zipped words");
    // Neither text nor a document: bytes with zeros among them and no mark of UTF-16 have to fail
    // instead of being passed off as plain text.
    EXPECT_EQ(text(file("binary.rtf", Bytes{0x89, 'P', 'N', 'G', 0, 0, 0, 13}, "public.rtf")), "failed: " + unreadable);
}

TEST_F(DocumentConverterTest, WithoutLibreOfficeRTFAndDOCFailWhileOtherDocumentsConvert) {
    // An empty path stands for a machine without LibreOffice, so the test gives the same result
    // whether or not it is installed.
    const DocumentConverter converter{DocumentReader(OfficeConverter(std::nullopt))};
    const InputFile rtf = file("memo.rtf", toBytes("{\\rtf1\\ansi Hello}"), "public.rtf");
    const InputFile doc = file("old.doc", toBytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"), "com.microsoft.word.doc");
    const InputFile good = word("fine.docx", paragraphXML("fine"));
    // The Word document comes last and needs no LibreOffice, so it must still convert after both
    // failures.
    const auto outcome = run({rtf, doc, good}, DocumentOutput::plainText, converter);
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"memo.rtf", unreadable}, {"old.doc", unreadable}}));
    EXPECT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "fine.txt"});
}

TEST_F(DocumentConverterTest, AnOfficeConversionThatTakesTooLongIsGivenUpAndOneThatIsCancelledStopsTheRun) {
    // A stand-in for LibreOffice that never finishes.
    const std::filesystem::path slow = folder / "slow-office";
    writeFile(slow, "#!/bin/sh\nsleep 60\n");
    ::chmod(slow.c_str(), 0755);
    const InputFile rtf = file("memo.rtf", toBytes("{\\rtf1\\ansi Hello}"), "public.rtf");

    // The script sleeps for 60 s, so the limit of 200 ms is what ends it. Running out of time is
    // an ordinary failure of this one file.
    const OfficeConverter impatient(slow, std::chrono::milliseconds(200));
    EXPECT_THROW(impatient.read(rtf.url, "rtf", {}), ConversionError);

    std::stop_source stop;
    // Requested before anything starts, so the result does not depend on timing. This converter
    // keeps its default time limit, which leaves the stop request as the reason to end.
    stop.request_stop();
    const OfficeConverter patient(slow);
    EXPECT_THROW(patient.read(rtf.url, "rtf", stop.get_token()), CancellationError);
    const auto outcome = DocumentConverter(DocumentReader(patient))
                             .run(Conversion::document(DocumentOutput::pdf), {rtf}, {}, progress.callback(), stop.get_token());
    // Cancelling has its own exception and its own flag in the outcome; the file that was being
    // read is not listed as failed.
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.failures.empty());
}

TEST_F(DocumentConverterTest, DocumentsConvertOnAWorkerThreadAsInTheProgram) {
    const InputFile docx = word("memo.docx", paragraphXML("from a worker"));
    const InputFile html = file("page.html", toBytes("<p>also <b>here</b></p>"), "public.html");
    ConversionOutcome outcome;
    // The worker alone touches the outcome and the progress recorder until join returns, so
    // reading them afterwards needs no lock.
    std::thread worker([&] { outcome = run({docx, html}, DocumentOutput::pdf); });
    worker.join();
    EXPECT_TRUE(outcome.failures.empty());
    ASSERT_EQ(outcome.saved, (std::vector<std::filesystem::path>{folder / "memo.pdf", folder / "page.pdf"}));
    const auto memo = test::readPDFFacts(readFile(outcome.saved[0]));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->allText(), "from a worker\n");
}

TEST_F(DocumentConverterTest, AFolderThatIsGoneFailsEachDocument) {
    // The input is in a folder that exists and only the destination is missing, so the failure is
    // about where to write and not about the document. The message names the folder without its
    // path.
    const auto outcome = run({word("a.docx", paragraphXML("a"))}, DocumentOutput::plainText, DocumentConverter(),
                             ConversionSettings{.destination = OutputDestination::folder(folder / "gone")});
    EXPECT_EQ(outcome.failures,
              (std::vector<ConversionFailure>{{"a.docx", ConversionError::folderMissing("gone").errorDescription()}}));
}

TEST_F(DocumentConverterTest, RTFAndDOCAreReadThroughLibreOffice) {
    OSTREL_REQUIRE_LIBREOFFICE();
    // The bold setting ends with its braces, so it covers one word only. The last paragraph mark
    // must not add an empty line to the text.
    const InputFile rtf = file("memo.rtf", toBytes("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 "
                                                   "Hello {\\b bold} world\\par Second line\\par}"),
                               "public.rtf");
    const Document read = DocumentReader().read(rtf);
    EXPECT_EQ(DocumentConverter::characters(*read.text, false), "Hello bold world\nSecond line");
    bool boldFound = false;
    // A fragment is a run of characters with one format, so the bold word has to stand in a
    // fragment of its own. Had the formatting been lost, it would be part of a longer one with
    // normal weight and the flag would stay false.
    for (QTextBlock block = read.text->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains("bold")) boldFound = it.fragment().charFormat().fontWeight() == QFont::Bold;
        }
    }
    EXPECT_TRUE(boldFound);

    // A Word 97–2003 file, made by LibreOffice from a Word document of ours.
    const InputFile source = word("source.docx", paragraphXML("From an old format") + paragraphXML("second"));
    // The old format is not written by hand: a Word document of ours is converted to it first, and
    // reading that back must give the two paragraphs again.
    const auto doc = test::convertWithLibreOffice(source.url, "doc:MS Word 97", "doc", folder / "lo");
    ASSERT_TRUE(doc) << "LibreOffice could not write a .doc file";
    const InputFile old{*doc, InputKind::document, std::string(DocumentFormat::doc)};
    EXPECT_EQ(text(old), "From an old format\nsecond");
}

TEST_F(DocumentConverterTest, AWordTablesColumnsAreNeverNarrowerThanTheirLongestWords) {
    // Columns declared a twentieth of an inch wide, and a table of such columns in a cell of another:
    // the page has room for the words, so they stay whole. They were broken after each letter or two.
    const auto cell = [](const std::string& content) { return "<w:tc>" + content + "</w:tc>"; };
    // Each column is declared 72 twentieths of a point wide, which is 3.6 points and less than any
    // of the longer words needs.
    const auto table = [](const std::string& cells) {
        return "<w:tbl><w:tblGrid><w:gridCol w:w=\"72\"/><w:gridCol w:w=\"72\"/><w:gridCol w:w=\"72\"/></w:tblGrid>"
               "<w:tr>" + cells + "</w:tr></w:tbl>";
    };
    const auto bold = [](const std::string& text) { return paragraphXML(text, "<w:b/>"); };
    // The inner table is the middle cell of the outer one, so its columns must widen and the outer
    // column around it as well. The empty paragraph is there because a Word cell has to end with a
    // paragraph.
    const InputFile narrow =
        word("narrow.docx", table(cell(bold("Description")) + cell(bold("Quantity")) + cell(bold("Price"))) +
                                paragraphXML("between") +
                                table(cell(bold("Outer")) +
                                      cell(table(cell(bold("Innermost")) + cell(bold("Wordiness")) + cell(bold("x"))) +
                                           paragraphXML("")) +
                                      cell(bold("End"))));
    const test::PDFFacts facts = pdf(narrow);
    ASSERT_EQ(facts.pages.size(), 1u);
    std::istringstream words(facts.pages[0].text);
    // Splitting at white space turns a word broken inside its cell into two entries, so this one
    // comparison checks that words are whole and that they come row by row, the inner table
    // between "Outer" and "End".
    const std::vector<std::string> seen{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    EXPECT_EQ(seen, (std::vector<std::string>{"Description", "Quantity", "Price", "between", "Outer", "Innermost",
                                              "Wordiness", "x", "End"}))
        << facts.pages[0].text;
}

TEST_F(DocumentConverterTest, ALetterLibreOfficeWroteKeepsItsNumbersToItsListAndItsWordsWhole) {
    OSTREL_REQUIRE_LIBREOFFICE();
    // A letter as LibreOffice writes it: a heading, a numbered list right before a table with a header
    // row, its columns as narrow as LibreOffice found its words. A "3." was drawn over the table, and
    // the header's words were split inside ("Ite" "m").
    const InputFile html = file("letter.html",
                                toBytes("<html><body><h1>Order confirmation</h1>"
                                        "<p>Thank you for your order. Before you unpack it:</p>"
                                        "<ol><li>Check the parcel</li><li>Keep the receipt</li></ol>"
                                        "<table border=1><thead><tr><th>Item</th><th>Price</th></tr></thead><tbody>"
                                        "<tr><td>Lamp</td><td>12.50</td></tr><tr><td>Chair</td><td>40.00</td></tr>"
                                        "</tbody></table><p>Kind regards</p></body></html>"),
                                "public.html");
    // The page goes through LibreOffice to become a Word file, so the list and table carry the
    // markup that LibreOffice writes and not that of our own helpers.
    const auto letter = test::convertWithLibreOffice(html.url, "docx:MS Word 2007 XML", "docx", folder / "lo",
                                                     "HTML (StarWriter)");
    ASSERT_TRUE(letter) << "LibreOffice could not write the letter";
    const test::PDFFacts facts = pdf(InputFile{*letter, InputKind::document, docxType});
    ASSERT_EQ(facts.pages.size(), 1u);
    std::istringstream words(facts.pages[0].text);
    std::vector<std::string> seen{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    // Compares whole words, so a header split into two parts counts as 0 and one drawn twice as 2.
    const auto count = [&](const std::string& word) { return std::count(seen.begin(), seen.end(), word); };
    EXPECT_EQ(count("1."), 1) << facts.pages[0].text;
    EXPECT_EQ(count("2."), 1) << facts.pages[0].text;
    // The list has two items, so a third number could only come from a paragraph that is not part
    // of it.
    EXPECT_EQ(count("3."), 0) << facts.pages[0].text;
    for (const char* word : {"Item", "Price", "Lamp", "12.50", "Chair", "40.00"}) {
        EXPECT_EQ(count(word), 1) << word << " in " << facts.pages[0].text;
    }
}

} // namespace
} // namespace ostrel
