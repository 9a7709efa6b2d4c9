/*
 * Feeds HTML bytes to plainTextFromHTML and checks the text that comes out: character sets,
 * entities, paragraph breaks, and markup that shows nothing. Input too deep or too large for Qt's
 * reader must still give its text through a cheaper scan. The last test compares
 * OfflineTextDocument with an ordinary QTextDocument on one local file, then converts HTML naming
 * that file, so that a conversion is known to load nothing.
 */
#include "text/HTMLPlainText.h"
#include "text/OfflineTextDocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(HTMLPlainTextTest, ReadsTheShownText) {
    struct Case {
        const char* name;
        std::string_view html;
        std::string_view text;
    };
    const std::vector<Case> cases{
        {"paragraphs and breaks", "<p>One</p><p>Two<br>three</p>", "One\nTwo\nthree"},
        {"entities and markup", "<b>caf&eacute;</b> &amp; <i>t&#233;</i>&nbsp;x", "caf\u00e9 & t\u00e9 x"},
        {"scripts and styles show nothing",
         "<html><head><style>p{color:red}</style><script>var x = 1;</script></head><body><p>shown</p></body></html>",
         "shown"},
        {"a picture alone leaves nothing", "<meta charset='utf-8'><img src=\"https://example.com/cat.png\">", ""},
        {"pictures inside text are dropped", "<p>before <img src=\"data:image/png;base64,AAAA\"> after</p>",
         "before  after"},
        {"declared character set", "<meta charset=\"iso-8859-1\"><p>caf\xe9</p>", "caf\u00e9"},
        {"UTF-8 without declaration", "<p>\xe2\x82\xac 5</p>", "\u20ac 5"},
        {"plain text", "just words", "just words"},
        {"empty", "", ""},
    };
    // The expected strings are UTF-8, so the Latin-1 byte \xe9 must come out as two bytes. A
    // non-breaking space becomes an ordinary one, and a dropped picture leaves the spaces on both
    // its sides, hence the two in "before  after".
    for (const auto& c : cases) EXPECT_EQ(plainTextFromHTML(toBytes(c.html)), c.text) << c.name;

    // A UTF-16 document announced by its byte-order mark.
    const std::u16string utf16 = u"\uFEFF<p>\u00e9t\u00e9</p>";
    const auto* begin = reinterpret_cast<const std::uint8_t*>(utf16.data());
    // size() counts 16-bit units, so the byte range is twice as long. The units lie in the
    // machine's own byte order, which the mark at the start tells the reader.
    EXPECT_EQ(plainTextFromHTML(Bytes(begin, begin + utf16.size() * 2)), "\u00e9t\u00e9");
}

TEST(HTMLPlainTextTest, DeepOrLargeDocumentsAreReadByTheLinearScan) {
    const auto repeated = [](std::string_view piece, std::size_t count) {
        std::string result;
        for (std::size_t i = 0; i < count; ++i) result += piece;
        return result;
    };
    // Qt's reader would take minutes over this one.
    const std::string deep = repeated("<div>", 100'000) + "deep words" + repeated("</div>", 100'000);
    // The depth alone must choose the scan here, and the text has to survive 100,000 unclosed
    // levels before it.
    EXPECT_EQ(plainTextFromHTML(toBytes(deep)), "deep words");

    // The repeated piece is five bytes, so the division loses at most four bytes of the limit; the
    // markup around it is longer than that and takes the document past htmlReaderMaxBytes.
    const std::string large = "<meta charset=\"iso-8859-1\"><p>caf\xe9 " + repeated("word ", htmlReaderMaxBytes / 5) +
                              "</p><p>end &amp; done</p>";
    const std::string text = plainTextFromHTML(toBytes(large));
    EXPECT_TRUE(text.starts_with("caf\u00e9 word word")) << text.substr(0, 40);
    // The scan must agree with the reader on small things too: the space before the closing tag
    // goes, the new paragraph gives one line break, and the entity is decoded.
    EXPECT_TRUE(text.ends_with("word\nend & done")) << text.substr(text.size() - 40);
}

TEST(HTMLPlainTextTest, NeverLoadsWhatTheHTMLNames) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile css(dir.filePath("style.css"));
    ASSERT_TRUE(css.open(QIODevice::WriteOnly));
    css.write("p { font-weight: bold }");
    css.close();
    const QUrl url = QUrl::fromLocalFile(css.fileName());

    // An ordinary document reads local files it is asked for; the offline one does not.
    QTextDocument ordinary;
    // This is the control: it proves that the file exists and can be read, so the refusal below is
    // the offline document's doing and not a wrong path.
    ASSERT_TRUE(ordinary.resource(QTextDocument::StyleSheetResource, url).isValid());
    OfflineTextDocument offline;
    EXPECT_FALSE(offline.resource(QTextDocument::StyleSheetResource, url).isValid());
    EXPECT_FALSE(offline.resource(QTextDocument::ImageResource, QUrl("qrc:/qt-project.org/qmessagebox/images/qtlogo-64.png"))
                     .isValid());

    // The same existing file is named as style sheet and as picture, and neither may add to the
    // text or hinder it.
    const std::string html = "<html><head><link rel=\"stylesheet\" href=\"" + url.toString().toStdString() +
                             "\"></head><body><p>text<img src=\"" + url.toString().toStdString() + "\"></p></body></html>";
    EXPECT_EQ(plainTextFromHTML(toBytes(html)), "text");
}

} // namespace
} // namespace ostrel
