/*
 * Checks how a pasteboard snapshot becomes a summary with a kind, a title, search text and, for
 * pictures, a size and thumbnail. File URLs win over everything else, then a picture competes with
 * the text beside it, and text is sorted into link, color or plain text. A snapshot with nothing
 * usable gives no summary. The helper functions for web addresses, hex colors, white space,
 * folding and thumbnails are then tested alone, where they are stricter than the summary because
 * nothing has been trimmed for them.
 */
#include "clip/ClipClassifier.h"
#include "clip/PasteboardType.h"
#include "text/Graphemes.h"

#include "PictureFacts.h"
#include "PictureRecipe.h"
#include "UnusualPictures.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace ClipClassifier;

ClipRepresentation rep(std::string_view type, std::string_view data) { return {std::string(type), toBytes(data)}; }
// Takes binary data such as generated pictures, which the string overload can't accept.
ClipRepresentation rep(std::string_view type, Bytes data) { return {std::string(type), std::move(data)}; }
ClipRepresentation text(std::string_view data) { return rep(PasteboardType::plainText, data); }

ClipSnapshot snapshot(std::vector<ClipPasteboardItem> items) { return ClipSnapshot{std::move(items)}; }

// Repeats whole pieces, so a piece of several code points is never cut.
std::string repeated(std::string_view piece, std::size_t count) {
    std::string result;
    for (std::size_t i = 0; i < count; ++i) result += piece;
    return result;
}

TEST(ClipClassifierTest, DecidesTheKindAndTitle) {
    const Bytes png = test::makePNG(40, 30);
    // The expected kind is optional because some snapshots must produce no summary at all; their
    // title is left empty and never compared.
    struct Case {
        const char* name;
        ClipSnapshot input;
        std::optional<ClipKind> kind;  // absent: nothing is stored
        std::string title;
    };
    // Text is trimmed before it is judged, so an address or color with spaces around it still
    // counts. Beside a picture, a real sentence wins and makes the clip text, while a lone web
    // address or white space leaves it an image. File URLs beat both, but only if they are valid
    // file addresses. Bytes that aren't UTF-8 become U+FFFD instead of discarding the text. The
    // literal "\xdf" "e" is split because a hex escape would otherwise swallow the e.
    const std::vector<Case> cases{
        {"web address with spaces around it", snapshot({{text("  https://example.com/a?b=1 \n")}}), ClipKind::link,
         "https://example.com/a?b=1"},
        {"scheme in capitals", snapshot({{text("HTTP://Example.com")}}), ClipKind::link, "HTTP://Example.com"},
        {"web address and another word", snapshot({{text("https://example.com more")}}), ClipKind::text,
         "https://example.com more"},
        {"mailto address", snapshot({{text("mailto:someone@example.com")}}), ClipKind::text, "mailto:someone@example.com"},
        {"ftp address", snapshot({{text("ftp://example.com/file")}}), ClipKind::text, "ftp://example.com/file"},
        {"web scheme without host", snapshot({{text("https:///path")}}), ClipKind::text, "https:///path"},
        {"three hex digits", snapshot({{text("#f0A")}}), ClipKind::color, "#f0A"},
        {"six hex digits", snapshot({{text(" #12ab9F\n")}}), ClipKind::color, "#12ab9F"},
        {"eight hex digits", snapshot({{text("#12ab9f80")}}), ClipKind::color, "#12ab9f80"},
        {"four hex digits", snapshot({{text("#abcd")}}), ClipKind::text, "#abcd"},
        {"non-hex letter", snapshot({{text("#abg")}}), ClipKind::text, "#abg"},
        {"lines and tabs", snapshot({{text("one\n\ttwo  three\r\n\u2029four")}}), ClipKind::text, "one two three four"},
        {"png and a sentence", snapshot({{text("A picture of a cat"), rep(PasteboardType::png, png)}}), ClipKind::text,
         "A picture of a cat"},
        {"png and a web address", snapshot({{rep(PasteboardType::png, png), text("https://example.com/cat.png")}}),
         ClipKind::image, "Image 40 \u00D7 30"},
        {"png with white-space text", snapshot({{text(" \n "), rep(PasteboardType::png, png)}}), ClipKind::image,
         "Image 40 \u00D7 30"},
        {"png with text that is not UTF-8", snapshot({{text("caf\xe9"), rep(PasteboardType::png, png)}}),
         ClipKind::text, "caf\uFFFD"},
        {"unreadable image bytes", snapshot({{rep(PasteboardType::jpeg, "not a picture at all")}}), ClipKind::image, "Image"},
        {"two files", snapshot({{rep(PasteboardType::fileURL, "file:///home/u/a.txt")},
                                {rep(PasteboardType::fileURL, "file:///home/u/b%20c.pdf")}}),
         ClipKind::file, "a.txt, b c.pdf"},
        {"a file and an image", snapshot({{rep(PasteboardType::png, png), rep(PasteboardType::fileURL, "file:///tmp/x.png")}}),
         ClipKind::file, "x.png"},
        {"a file and text", snapshot({{text("some words"), rep(PasteboardType::fileURL, "file:///tmp/dir/")}}),
         ClipKind::file, "dir"},
        {"file urls that are not files", snapshot({{text("words"), rep(PasteboardType::fileURL, "https://example.com/x")},
                                                   {rep(PasteboardType::fileURL, "file:///a\xff")}}),
         ClipKind::text, "words"},
        {"only a pdf", snapshot({{rep(PasteboardType::pdf, "%PDF-1.4 ...")}}), std::nullopt, ""},
        {"only a web url representation", snapshot({{rep(PasteboardType::url, "https://example.com")}}), std::nullopt, ""},
        {"only white space", snapshot({{text(" \t\n\u3000")}}), std::nullopt, ""},
        {"text that is not UTF-8 is kept", snapshot({{text("\xc3\x28 Gr\xfc\xdf" "e")}}), ClipKind::text,
         "\uFFFD( Gr\uFFFD\uFFFDe"},
        {"no items", snapshot({}), std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto summary = summarize(c.input);
        if (!c.kind) {
            EXPECT_FALSE(summary) << c.name;
            // Without a summary there is nothing more to compare, and the checks below would
            // dereference an absent value.
            continue;
        }
        ASSERT_TRUE(summary) << c.name;
        EXPECT_EQ(summary->kind, *c.kind) << c.name;
        EXPECT_EQ(summary->title, c.title) << c.name;
        // Width and thumbnail belong to image clips only, and a file count above 0 to file clips
        // only, whichever other data the snapshot held.
        if (summary->kind != ClipKind::image) {
            EXPECT_FALSE(summary->imageWidth) << c.name;
            EXPECT_FALSE(summary->thumbnail) << c.name;
        }
        if (summary->kind != ClipKind::file) {
            EXPECT_EQ(summary->fileCount, 0) << c.name;
        }
    }
}

TEST(ClipClassifierTest, ImageSummaries) {
    const Bytes tiff = test::makeTIFF(50, 20);
    const Bytes png = test::makePNG(300, 150);

    // PNG comes before TIFF in preference, whichever item holds it.
    const auto preferred = summarize(snapshot({{rep(PasteboardType::tiff, tiff)}, {rep(PasteboardType::png, png)}}));
    ASSERT_TRUE(preferred);
    EXPECT_EQ(preferred->kind, ClipKind::image);
    EXPECT_EQ(preferred->title, "Image 300 \u00D7 150");
    // The search text is the folded title, hence the small i; the multiplication sign survives
    // folding.
    EXPECT_EQ(preferred->searchText, "image 300 \u00D7 150");
    EXPECT_EQ(preferred->imageWidth, 300);
    EXPECT_EQ(preferred->imageHeight, 150);
    ASSERT_TRUE(preferred->thumbnail);
    const auto thumb = test::readPicture(*preferred->thumbnail);
    ASSERT_TRUE(thumb);
    // The loader name shows that the thumbnail is stored as PNG.
    EXPECT_EQ(thumb->loader, "pngload_buffer");
    // The longer side is brought down to 96 and the other follows: 300 x 150 times 0.32 gives 96 x
    // 48.
    EXPECT_EQ(thumb->width, 96);
    EXPECT_EQ(thumb->height, 48);

    const auto withAddress = summarize(snapshot({{rep(PasteboardType::tiff, tiff), text(" https://Example.com/Ünï ")}}));
    ASSERT_TRUE(withAddress);
    EXPECT_EQ(withAddress->kind, ClipKind::image);
    // An address copied along with a picture goes on a second line, trimmed and folded, so the
    // picture can be found by it: "Ünï" is searchable as "uni".
    EXPECT_EQ(withAddress->searchText, "image 50 \u00D7 20\nhttps://example.com/uni");

    // A picture that claims more pixels than a thumbnail may decode keeps its size in the title.
    const auto bomb = summarize(snapshot({{rep(PasteboardType::png, test::gifDeclaring(65535, 65535))}}));
    ASSERT_TRUE(bomb);
    // 65535 x 65535 is over four billion pixels. The size can be reported without a thumbnail, so
    // the last field is absent while width and height are filled.
    EXPECT_EQ(*bomb, (ClipSummary{ClipKind::image, "Image 65535 \u00D7 65535", "image 65535 \u00D7 65535", 65535, 65535,
                                  0, std::nullopt}));

    const auto unreadable = summarize(snapshot({{rep(PasteboardType::png, "\x89PNG\r\n\x1a\n broken")}}));
    ASSERT_TRUE(unreadable);
    // A picture that can't be read is still stored as an image, but its title has no size, and
    // width, height and thumbnail are all absent.
    EXPECT_EQ(*unreadable, (ClipSummary{ClipKind::image, "Image", "image", std::nullopt, std::nullopt, 0, std::nullopt}));
}

TEST(ClipClassifierTest, FileSummaries) {
    const auto summary = summarize(snapshot({
        {rep(PasteboardType::fileURL, "file:///home/u/R%C3%A9sum%C3%A9.PDF")},
        {text("ignored")},
        {rep(PasteboardType::fileURL, "file:///home/u/Photos/")},
        {rep(PasteboardType::fileURL, "file:///home/u/caf%E9.txt")},  // a Latin-1 file name
    }));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->kind, ClipKind::file);
    // The text item between the files is not counted and adds nothing to the title or search text.
    EXPECT_EQ(summary->fileCount, 3);
    // The title joins the last path components with percent escapes decoded, so "Photos/" loses
    // its slash. The lone byte E9 is not valid UTF-8 and shows as U+FFFD.
    EXPECT_EQ(summary->title, "R\u00e9sum\u00e9.PDF, Photos, caf\uFFFD.txt");
    // The search text holds the full folded paths, one per line, and there the folder keeps its
    // closing slash.
    EXPECT_EQ(summary->searchText, "/home/u/resume.pdf\n/home/u/photos/\n/home/u/caf\uFFFD.txt");
    EXPECT_FALSE(summary->thumbnail);
}

TEST(ClipClassifierTest, TitlesAreLimitedInGraphemeClusters) {
    // Each piece is one user-perceived character of several code points.
    for (std::string_view cluster : {"e\u0301", "\U0001F1EB\U0001F1F7", "\U0001F469\u200D\U0001F469\u200D\U0001F467",
                                     "x"}) {
        // 300 is the longest title left alone, counted in visible characters: the family cluster
        // is five code points but counts as one.
        const auto exact = summarize(snapshot({{text(repeated(cluster, 300))}}));
        ASSERT_TRUE(exact);
        EXPECT_EQ(exact->title, repeated(cluster, 300)) << cluster;

        // One cluster more cuts the title to 300 and adds an ellipsis, so a shortened title has
        // 301 characters.
        const auto longer = summarize(snapshot({{text(repeated(cluster, 301))}}));
        ASSERT_TRUE(longer);
        EXPECT_EQ(longer->title, repeated(cluster, 300) + "\u2026") << cluster;
    }
    // The limit counts the title after white space is collapsed.
    const auto spaced = summarize(snapshot({{text(repeated("a  ", 150) + repeated("\n", 50))}}));
    ASSERT_TRUE(spaced);
    EXPECT_EQ(countGraphemes(spaced->title), 299u);

    // File titles too: fifty names of "é" and a number join into more than 300 characters.
    std::vector<ClipPasteboardItem> files;
    std::string names;
    for (int i = 0; i < 50; ++i) {
        // CC 81 is the UTF-8 form of the combining accent U+0301, so "e" and its mark arrive as
        // two code points. Each name has 5 visible characters; 50 names with 49 separators of 2
        // come to 250 + 98 = 348, which is past the limit.
        files.push_back({rep(PasteboardType::fileURL, "file:///tmp/e%CC%81-" + std::to_string(100 + i))});
        names += (names.empty() ? "" : ", ") + std::string("e\u0301-") + std::to_string(100 + i);
    }
    const auto fileTitle = summarize(snapshot(files));
    ASSERT_TRUE(fileTitle);
    EXPECT_EQ(fileTitle->title, std::string(prefixGraphemes(names, 300)) + "\u2026");
    EXPECT_EQ(countGraphemes(fileTitle->title), 301u);
}

TEST(ClipClassifierTest, SearchTextOfTextCoversTheFirst20000Characters) {
    // Each piece is two code points but one character, and folds to a single "a". A limit counted
    // in code points before folding would leave only 10,000 letters instead of 20,000.
    const auto summary = summarize(snapshot({{text(repeated("A\u0301", 20'001))}}));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->searchText, repeated("a", 20'000));
    EXPECT_EQ(summary->kind, ClipKind::text);
}

TEST(ClipClassifierTest, FoldIgnoresCaseDiacriticsAndWidth) {
    struct Case {
        std::string_view input;
        std::string_view folded;
    };
    // Folding may change the length: "ß" becomes "ss" and the single ligature U+FB01 becomes "fi".
    // The Greek row expects the same sigma at the end of the word as elsewhere, not the special
    // final form, so a search doesn't depend on a letter's position. Hangul must come through
    // whole, although decomposition splits it into parts along the way.
    const std::vector<Case> cases{
        {"Hello World", "hello world"},
        {"\u00C9COLE \u00e9cole e\u0301cole", "ecole ecole ecole"},
        {"Stra\u00DFe", "strasse"},
        {"\uFF21\uFF22\uFF23\uFF11\uFF12\u3000\uFF41", "abc12 a"},  // full-width letters, digits and space
        {"\u0130stanbul", "istanbul"},
        {"\u03A3\u038A\u03A3\u03A5\u03A6\u039F\u03A3", "\u03C3\u03B9\u03C3\u03C5\u03C6\u03BF\u03C3"},
        {"\uFB01le", "file"},
        {"\u00C5ngstr\u00F6m \u00D8re \u0141\u00F3d\u017A", "angstrom \u00F8re \u0142odz"},  // ø and ł have no marks
        {"Hangul \uD55C\uAE00", "hangul \uD55C\uAE00"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fold(c.input), c.folded) << c.input;

    // Half-width katakana with its separate voicing mark and the full-width composed letter fold alike.
    EXPECT_EQ(fold("\uFF76\uFF9E"), fold("\u30AC"));
    // The voicing mark is dropped like an accent, so voiced and unvoiced katakana are treated as
    // the same letter in a search.
    EXPECT_EQ(fold("\uFF76\uFF9E"), "\u30AB");
    // Ill-formed bytes read as U+FFFD rather than vanishing.
    EXPECT_EQ(fold("A\xff"), "a\uFFFD");
}

TEST(ClipClassifierTest, RecognisesWebURLs) {
    // The scheme may be in any case, and a port, user info, an IPv6 address in brackets or a
    // non-ASCII host are all accepted.
    for (std::string_view yes : {"https://example.com", "http://example.com:8080/a", "HtTpS://x", "https://user:pw@example.com/?q#f", "http://[::1]/", "https://b\u00fccher.de"}) {
        EXPECT_TRUE(isWebURL(yes)) << yes;
    }
    for (std::string_view no : {"", "example.com", "https://", "https:///a", "https://:80/", "https://example.com/a b",
                                "https://example.com\n", "\u00a0https://example.com", "ftp://example.com",
                                "mailto:a@example.com", "file:///tmp/a", "https://example.com:port/", "http://[::1/"}) {
        EXPECT_FALSE(isWebURL(no)) << no;
    }
}

TEST(ClipClassifierTest, ParsesHexColors) {
    EXPECT_EQ(hexColorComponents("#fFf"), (ColorComponents{1, 1, 1, 1}));
    // In the short form each digit is doubled, so "a" means hex aa, which is 170, and 170 / 255 is
    // the blue part. Without alpha digits the color is fully opaque.
    EXPECT_EQ(hexColorComponents("#f0a"), (ColorComponents{1, 0, 170 / 255.0, 1}));
    EXPECT_EQ(hexColorComponents("#336699"), (ColorComponents{51 / 255.0, 102 / 255.0, 153 / 255.0, 1}));
    // The last two of eight digits are alpha: hex 80 is 128, so 128 / 255.
    EXPECT_EQ(hexColorComponents("#00000080"), (ColorComponents{0, 0, 0, 128 / 255.0}));
    // Only 3, 6 or 8 digits are allowed, after exactly one "#". Full-width digits are refused,
    // although folding would turn them into ordinary ones.
    for (std::string_view no : {"", "#", "fff", "#ff", "#ffff", "#fffff", "#fffffff", "#fffffffff", "#ggg", " #fff",
                                "#fff ", "##fff", "#\uff10\uff10\uff10"}) {
        EXPECT_FALSE(hexColorComponents(no)) << no;
        EXPECT_FALSE(isHexColor(no)) << no;
    }
    EXPECT_TRUE(isHexColor("#ABCDEF12"));
}

TEST(ClipClassifierTest, CollapsesWhiteSpace) {
    // No-break space and em space count as white space like tabs and line breaks. Each run becomes
    // one space, and runs at either end vanish.
    EXPECT_EQ(collapseWhitespace(" \t a\n\n b\u00a0\u2003c \r\n"), "a b c");
    EXPECT_EQ(collapseWhitespace(" \n\t "), "");
    // The zero-width space U+200B is not treated as white space and stays where it is.
    EXPECT_EQ(collapseWhitespace("x\u200by"), "x\u200by");
}

TEST(ClipClassifierTest, ThumbnailsApplyOrientationAndNeverEnlarge) {
    // Stored 200 × 100, left half white; orientation 6 shows it turned a quarter clockwise, so the white
    // half is on top.
    const Bytes rotated = test::makeJPEG(200, 100, 6);
    // The size is the stored one, before orientation is applied.
    EXPECT_EQ(pixelSize(rotated), (PixelSize{200, 100}));
    const auto thumb = thumbnail(rotated);
    ASSERT_TRUE(thumb);
    const auto decoded = test::readPicture(*thumb);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->loader, "pngload_buffer");
    // Turned upright, the picture is 100 x 200. Bringing the longer side to 96 is a factor of
    // 0.48, which gives 48 x 96.
    EXPECT_EQ(decoded->width, 48);
    EXPECT_EQ(decoded->height, 96);
    // Samples one point near the top and one near the bottom. The wide margins allow for JPEG loss
    // and scaling, and a thumbnail that skipped the turn would not be white above and black below.
    EXPECT_GT(decoded->valueAt(24, 10), 200);
    EXPECT_LT(decoded->valueAt(24, 85), 50);

    const auto small = test::readPicture(*thumbnail(test::makePNG(10, 20)));
    ASSERT_TRUE(small);
    // Already within 96 on both sides, so the size stays as it is.
    EXPECT_EQ(small->width, 10);
    EXPECT_EQ(small->height, 20);

    // Broken or empty data gives an absent result, not an exception.
    EXPECT_FALSE(thumbnail(toBytes("GIF89a but nothing else")));
    EXPECT_FALSE(thumbnail({}));
    EXPECT_FALSE(pixelSize(toBytes("\xff\xd8\xff broken jpeg")));
}

} // namespace
} // namespace ostrel
