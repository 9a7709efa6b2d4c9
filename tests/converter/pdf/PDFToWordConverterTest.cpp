/*
 * Exercises the path from a PDF to a Word document, from text extraction to the saved .docx.
 * Sample PDFs are generated into a temporary folder, then either read directly with
 * PDFText::extract or sent through PDFToWordConverter, whose output is read back. Extraction
 * reports trouble by throwing, whereas a converter run returns an outcome listing saved files,
 * failures and cancellation, so the tests check both forms. The last test hands the document to
 * LibreOffice as an independent reader.
 */
#include "pdf/PDFToWordConverter.h"

#include "FailurePrinting.h"
#include "LibreOfficeRunner.h"
#include "ProgressRecorder.h"
#include "SamplePDFs.h"
#include "TempFolder.h"
#include "document/DocumentConverter.h"
#include "document/DocxReader.h"
#include "pdf/PDFText.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::makePDF;
using test::numberedPages;
using test::SamplePage;
using test::SamplePDF;
using test::TextRun;
using test::writeFile;

class PDFToWordConverterTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    test::ProgressRecorder progress;

    // Writes the sample to disk before returning, so the InputFile can be opened at once. Using a
    // name twice in one test would make both InputFiles point at the same path.
    InputFile pdf(const std::string& name, const SamplePDF& sample) {
        writeFile(folder / name, makePDF(sample));
        return InputFile{folder / name, InputKind::pdf, "com.adobe.pdf"};
    }

    static SamplePDF pages(std::vector<std::string> texts) {
        SamplePDF sample;
        for (const std::string& text : texts) {
            SamplePage page;
            // An empty text still adds a page, just one without lines. That is how the tests get
            // pages with nothing to extract while the page count stays the same.
            if (!text.empty()) page.lines = {{TextRun{text}}};
            sample.pages.push_back(page);
        }
        return sample;
    }

    // The message `extract` fails with for the PDF, or "" when it does not fail.
    std::string extractionFailure(const std::string& name, const SamplePDF& sample) {
        return extractionFailure(name, makePDF(sample));
    }
    // Only ConversionError becomes a message. An exception outside that type leaves the helper and
    // fails the test instead of passing for an expected message.
    std::string extractionFailure(const std::string& name, const Bytes& bytes) {
        writeFile(folder / name, bytes);
        try {
            PDFText::extract(folder / name);
            return "";
        } catch (const ConversionError& error) {
            return error.errorDescription();
        }
    }

    // The run of `text` that holds `piece`.
    static const StyledText::Run* runWith(const StyledText& text, const std::string& piece) {
        // The pointer refers into `text.runs`, so the StyledText must outlive it. A piece that is
        // split across two runs is not found and gives nullptr.
        for (const StyledText::Run& run : text.runs) {
            if (run.text.find(piece) != std::string::npos) return &run;
        }
        return nullptr;
    }
};

TEST_F(PDFToWordConverterTest, OffersWordTextOnlyAsOneOrEach) {
    const PDFToWordConverter converter;
    const InputFile one{"/p/a.pdf", InputKind::pdf, "com.adobe.pdf"};
    const std::string note = "Only the text comes over. The layout and images are not kept.";
    EXPECT_EQ(converter.offers({one}, {}), std::vector<ConversionOffer>{ConversionOffer(
                                               Conversion::pdfToWord(), OfferGroup::to, "Word, text only", note)});
    // Passing the same file twice is enough to move the offer from `to` to `eachTo`; the label and
    // note stay the same.
    EXPECT_EQ(converter.offers({one, one}, {}), std::vector<ConversionOffer>{ConversionOffer(
                                                    Conversion::pdfToWord(), OfferGroup::eachTo, "Word, text only", note)});
    EXPECT_TRUE(converter.handles(Conversion::pdfToWord()));
    EXPECT_FALSE(converter.handles(Conversion::pdfPages(ImageFormat::png)));
}

TEST_F(PDFToWordConverterTest, PagesWithTextAreJoinedByTwoLineFeedsAndPagesWithoutTextAddNothing) {
    const StyledText text = PDFText::extract(pdf("three.pdf", pages({"First page", "", "Third page"})).url);
    // The empty middle page adds no separator of its own. Joining all three pages blindly would
    // put four line feeds between the texts instead of two.
    EXPECT_EQ(text.characters(), "First page\n\nThird page");
}

TEST_F(PDFToWordConverterTest, RunsCarryTheFontSizeWeightSlantAndColourOfTheirText) {
    SamplePDF sample;
    SamplePage page;
    page.lines = {{TextRun{"Loud words", "DejaVu Sans", 20, true, false, {1, 0, 0}}},
                  {TextRun{"quiet words", "DejaVu Serif", 11, false, true, {0, 0, 1}}}};
    sample.pages = {page};
    const StyledText text = PDFText::extract(pdf("styled.pdf", sample).url);
    // Two lines on one page are separated by a single line feed, unlike the two that separate
    // pages.
    EXPECT_EQ(text.characters(), "Loud words\nquiet words");

    const StyledText::Run* loud = runWith(text, "Loud");
    ASSERT_TRUE(loud && loud->style);
    // The family comes back as the PDF font name spells it, without the space in the requested
    // "DejaVu Sans". Colours change scale too: the sample's 0 to 1 components return as 0 to 255,
    // so {1, 0, 0} reads as {255, 0, 0}.
    EXPECT_EQ(loud->style->fontFamily, "DejaVuSans");
    EXPECT_DOUBLE_EQ(loud->style->pointSize, 20);
    EXPECT_TRUE(loud->style->bold);
    EXPECT_FALSE(loud->style->italic);
    EXPECT_EQ(loud->style->colour, (TextColour{255, 0, 0}));

    const StyledText::Run* quiet = runWith(text, "quiet");
    ASSERT_TRUE(quiet && quiet->style);
    EXPECT_EQ(quiet->style->fontFamily, "DejaVuSerif");
    EXPECT_DOUBLE_EQ(quiet->style->pointSize, 11);
    EXPECT_FALSE(quiet->style->bold);
    EXPECT_TRUE(quiet->style->italic);
    EXPECT_EQ(quiet->style->colour, (TextColour{0, 0, 255}));
}

TEST_F(PDFToWordConverterTest, FontNamesGiveFamilyWeightAndSlant) {
    struct Case {
        std::string name, family;
        bool bold, italic;
    };
    // A prefix of six capitals and a plus sign is a subset tag and is dropped, but "Abcdef+" is
    // mixed case and stays in the family. The style may follow a hyphen or a comma. "Oblique"
    // counts as italic, "Black" as bold, and "Roman" is removed without setting either flag.
    for (const Case& c : {Case{"ABCDEF+Helvetica-BoldOblique", "Helvetica", true, true},
                          Case{"Times-Roman", "Times", false, false}, Case{"Arial,Bold", "Arial", true, false},
                          Case{"DejaVuSerif-Italic", "DejaVuSerif", false, true},
                          Case{"Abcdef+Frutiger-Black", "Abcdef+Frutiger", true, false},
                          Case{"Courier", "Courier", false, false}, Case{"", "", false, false}}) {
        SCOPED_TRACE(c.name);
        const TextStyle style = PDFText::styleOfFont(c.name);
        EXPECT_EQ(style.fontFamily, c.family);
        EXPECT_EQ(style.bold, c.bold);
        EXPECT_EQ(style.italic, c.italic);
    }
}

TEST_F(PDFToWordConverterTest, PDFsWithoutUsableTextFailWithTheirMessages) {
    SamplePDF scanned;
    scanned.pages.resize(1);
    scanned.pages[0].picture = true;
    SamplePDF locked = pages({"secret"});
    locked.userPassword = "secret";
    SamplePDF restricted = pages({"open words"});
    restricted.userPassword = "";
    EXPECT_EQ(extractionFailure("scanned.pdf", scanned), "This PDF has no text to copy. It may be scanned pages.");
    // Spaces alone count as no text, so this page gets the same message as the scanned one.
    EXPECT_EQ(extractionFailure("spaces.pdf", pages({"    "})), "This PDF has no text to copy. It may be scanned pages.");
    EXPECT_EQ(extractionFailure("locked.pdf", locked), "This PDF is locked with a password.");
    EXPECT_EQ(extractionFailure("restricted.pdf", restricted), "");
    EXPECT_EQ(extractionFailure("empty.pdf", test::pagelessPDF()), "This PDF has no pages.");
    EXPECT_EQ(extractionFailure("loop.pdf", test::loopingPageTreePDF(1, 3)), "This PDF is damaged.");
    // The header looks like a PDF but no objects follow, so this fails at opening, with a
    // different message from the damaged page tree above.
    EXPECT_EQ(extractionFailure("fake.pdf", toBytes("%PDF-1.7\nnothing else")), "Ostrel couldn't open this PDF.");
}

TEST_F(PDFToWordConverterTest, ACancelledExtractionStopsBeforeTheNextPage) {
    const InputFile file = pdf("long.pdf", numberedPages(3));
    std::stop_source stop;
    // The stop is requested before extraction starts, so the result does not depend on timing.
    stop.request_stop();
    EXPECT_THROW(PDFText::extract(file.url, stop.get_token()), CancellationError);
    // The converter does not let the cancellation escape as an exception; it reports it in the
    // outcome. The folder listing below then shows that no partial document was left beside the
    // input.
    const auto outcome =
        PDFToWordConverter().run(Conversion::pdfToWord(), {file}, {}, progress.callback(), stop.get_token());
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.saved.empty());
    EXPECT_EQ(test::listFolder(folder.path()), (std::set<std::string>{"long.pdf"}));
}

TEST_F(PDFToWordConverterTest, EachPDFBecomesAWordDocumentUnderAFreeNameAndFailuresStayWithTheirFile) {
    const InputFile paper = pdf("paper.pdf", pages({"Abstract", "Results"}));
    const InputFile scanned = pdf("scan.pdf", pages({""}));
    writeFile(folder / "paper.docx", "taken");
    // The failing file goes first, so a saved second file proves that the run continues after a
    // failure.
    const auto outcome = PDFToWordConverter().run(Conversion::pdfToWord(), {scanned, paper}, {}, progress.callback(), {});
    EXPECT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "paper (1).docx"});
    EXPECT_EQ(outcome.failures,
              (std::vector<ConversionFailure>{{"scan.pdf", "This PDF has no text to copy. It may be scanned pages."}}));
    // The failed file counts as a finished step as well, so progress still reaches 2 of 2.
    EXPECT_EQ(progress.calls(), test::ProgressRecorder::steps({0, 1, 2}, 2));
    EXPECT_EQ(test::readFile(folder / "paper.docx"), toBytes("taken"));

    const Document word = DocxReader::read(outcome.saved[0]);
    EXPECT_EQ(DocumentConverter::characters(*word.text, false), "Abstract\n\nResults");
}

TEST_F(PDFToWordConverterTest, LibreOfficeReadsTheWordDocument) {
    OSTREL_REQUIRE_LIBREOFFICE();
    SamplePDF sample;
    SamplePage page;
    // The umlauts and ß test the encoding, while & and the angle brackets would break the
    // document's XML if they were written unescaped.
    page.lines = {{TextRun{"Große Überschrift", "DejaVu Sans", 18, true}}, {TextRun{"plain & <escaped> text"}}};
    sample.pages = {page, page};
    const InputFile file = pdf("report.pdf", sample);
    writeFile(folder / "report.docx", PDFToWordConverter::word(file.url));
    const auto text = test::convertWithLibreOffice(folder / "report.docx", "txt:Text (encoded):UTF8", "txt", folder / "lo");
    ASSERT_TRUE(text) << "LibreOffice could not read the document";
    std::string read = toString(test::readFile(*text));
    // A UTF-8 byte order mark takes three bytes. It is removed when present because the expected
    // text has none.
    if (read.starts_with("\xEF\xBB\xBF")) read.erase(0, 3);
    // The page break's two line feeds must survive as one empty line between the two copies of the
    // page.
    EXPECT_EQ(read, "Große Überschrift\nplain & <escaped> text\n\nGroße Überschrift\nplain & <escaped> text\n");
}

} // namespace
} // namespace ostrel
