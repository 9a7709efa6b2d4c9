/*
 * Translates between X11 selection targets and the type identifiers of clips, on plain values and
 * without a display. Reading uses identifierForTarget to name what is offered,
 * targetsForIdentifier to list what to ask for, and convertRead or parseUriList to make sense of
 * the bytes. Writing goes the other way: formatsForWriting turns several pasteboard items into one
 * list of formats. The expected lists are compared whole, so their order counts as much as their
 * contents.
 */
#include "clipboard/X11TypeTable.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace X11TypeTable;

ClipRepresentation rep(std::string_view type, std::string_view data) { return {std::string(type), toBytes(data)}; }

// Puts the low byte first whatever the byte order of the machine, so U+00E9 becomes E9 00. With
// `mark`, the byte order mark FF FE goes in front; without it the reader has to recognise the
// encoding by itself.
Bytes utf16le(std::u16string_view text, bool mark) {
    Bytes out;
    if (mark) out = {0xFF, 0xFE};
    for (char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
}

TEST(X11TypeTableTest, TargetsMapToIdentifiers) {
    // Several targets may share one identifier, and a name the table does not know stands for
    // itself. The two link targets at the end give nullopt, although targetsForIdentifier lists
    // them for public.url, so the two directions are not inverses of each other.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"UTF8_STRING", "public.utf8-plain-text"},
        {"text/plain;charset=utf-8", "public.utf8-plain-text"},
        {"text/plain", "public.utf8-plain-text"},
        {"STRING", "public.utf8-plain-text"},
        {"text/rtf", "public.rtf"},
        {"application/rtf", "public.rtf"},
        {"text/richtext", "public.rtf"},
        {"text/html", "public.html"},
        {"image/png", "public.png"},
        {"image/tiff", "public.tiff"},
        {"image/jpeg", "public.jpeg"},
        {"image/heic", "public.heic"},
        {"image/heif", "public.heic"},
        {"application/pdf", "com.adobe.pdf"},
        {"x-kde-passwordManagerHint", "org.nspasteboard.ConcealedType"},
        {"org.ostrel.Ostrel.restored", "org.ostrel.Ostrel.restored"},
        {"x-special/gnome-copied-files", "x-special/gnome-copied-files"},
        {"application/x-private", "application/x-private"},
        {"text/uri-list", std::nullopt},
        {"text/x-moz-url", std::nullopt},
    };
    for (const auto& [target, identifier] : cases) EXPECT_EQ(identifierForTarget(target), identifier) << target;
    EXPECT_TRUE(isProtocolTarget("TARGETS"));
    EXPECT_TRUE(isProtocolTarget("SAVE_TARGETS"));
    EXPECT_FALSE(isProtocolTarget("UTF8_STRING"));
}

TEST(X11TypeTableTest, IdentifiersListTheirTargetsInReadOrder) {
    // STRING is Latin-1 and cannot hold every character, so it comes after the UTF-8 targets.
    EXPECT_EQ(targetsForIdentifier("public.utf8-plain-text"),
              (std::vector<std::string>{"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING"}));
    EXPECT_EQ(targetsForIdentifier("public.heic"), (std::vector<std::string>{"image/heic", "image/heif"}));
    EXPECT_EQ(targetsForIdentifier("public.url"), (std::vector<std::string>{"text/uri-list", "text/x-moz-url"}));
    EXPECT_EQ(targetsForIdentifier("com.example.private"), (std::vector<std::string>{"com.example.private"}));
}

TEST(X11TypeTableTest, UriListSplitsFilesFromOtherURLs) {
    // The comment, the empty line and the spaces around the address are dropped, and both CRLF and
    // a bare LF end a line. The scheme is matched in any case, yet the URI is kept as written:
    // FILE: stays in capitals and %20 stays encoded.
    const auto list = parseUriList(toBytes("# copied by a file manager\r\nfile:///home/u/a.txt\r\n"
                                           "  https://example.org/x  \r\n\r\nFILE:///home/u/b%20c.png\nmailto:a@b\n"));
    EXPECT_EQ(list.files, (std::vector<std::string>{"file:///home/u/a.txt", "FILE:///home/u/b%20c.png"}));
    EXPECT_EQ(list.others, (std::vector<std::string>{"https://example.org/x", "mailto:a@b"}));
    EXPECT_TRUE(parseUriList(Bytes{}).files.empty());
}

TEST(X11TypeTableTest, ReadsAreConvertedToUtf8) {
    // In Latin-1 the byte E9 is é, which takes the two bytes C3 A9 in UTF-8.
    EXPECT_EQ(toString(convertRead("STRING", Bytes{'c', 'a', 'f', 0xE9})), "caf\xC3\xA9");
    EXPECT_EQ(toString(convertRead("UTF8_STRING", toBytes("caf\xC3\xA9"))), "caf\xC3\xA9");
    EXPECT_EQ(toString(convertRead("text/html", utf16le(u"<b>\u00e9</b>", true))), "<b>\xC3\xA9</b>");
    // The mark FE FF announces the high byte first, so 00 3C is read as `<`.
    Bytes bigEndian{0xFE, 0xFF, 0x00, '<', 0x00, 'p', 0x00, '>'};
    EXPECT_EQ(toString(convertRead("text/html", bigEndian)), "<p>");
    EXPECT_EQ(toString(convertRead("text/html", toBytes("<p>x</p>"))), "<p>x</p>") << "UTF-8 HTML stays as it is";
    // This target carries the address and the title on separate lines, and only the address is
    // kept. It is read as UTF-16 even without a mark, while the 8-bit form below is accepted too.
    EXPECT_EQ(toString(convertRead("text/x-moz-url", utf16le(u"https://example.org/\nExample", false))),
              "https://example.org/");
    EXPECT_EQ(toString(convertRead("text/x-moz-url", toBytes("https://example.org/a\nTitle"))), "https://example.org/a");
}

TEST(X11TypeTableTest, WritingMergesItemsIntoOneClipboard) {
    const std::vector<ClipPasteboardItem> items{
        {rep("public.file-url", "file:///a"), rep("public.utf8-plain-text", "a"), rep("org.ostrel.Ostrel.restored", "1")},
        {rep("public.file-url", "file:///b"), rep("public.utf8-plain-text", "b")},
        {rep("public.url", "https://example.org/")},
    };
    // One clipboard has room for one text, so the first item's `a` wins and `b` is left out, while
    // the file URIs of both items are gathered. With files present, the web address of the third
    // item is not written. The URI list ends each line with CRLF; the GNOME form starts with
    // `copy` and has no newline at the end.
    EXPECT_EQ(formatsForWriting(items), (std::vector<Format>{
                                            {"text/plain", toBytes("a")},
                                            {"org.ostrel.Ostrel.restored", toBytes("1")},
                                            {"text/uri-list", toBytes("file:///a\r\nfile:///b\r\n")},
                                            {"x-special/gnome-copied-files", toBytes("copy\nfile:///a\nfile:///b")},
                                        }));
}

TEST(X11TypeTableTest, AListOfFilesIsWrittenWithItsPathsAsText) {
    const std::vector<ClipPasteboardItem> items{
        {rep("public.file-url", "file:///home/u/a%20b.txt")},
        {rep("public.file-url", "file:///tmp/%C3%A9%FF.png")},
    };
    // No item brings a text here, so the decoded paths serve as one: %20 becomes a space and
    // %C3%A9 becomes é. %FF alone is not valid UTF-8 and turns into U+FFFD. The URI formats keep
    // the escapes untouched.
    EXPECT_EQ(formatsForWriting(items),
              (std::vector<Format>{
                  {"text/uri-list", toBytes("file:///home/u/a%20b.txt\r\nfile:///tmp/%C3%A9%FF.png\r\n")},
                  {"x-special/gnome-copied-files", toBytes("copy\nfile:///home/u/a%20b.txt\nfile:///tmp/%C3%A9%FF.png")},
                  {"text/plain", toBytes("/home/u/a b.txt\n/tmp/\u00E9\uFFFD.png")},
              }));
}

TEST(X11TypeTableTest, WritingMapsEachKeptType) {
    const std::vector<ClipPasteboardItem> items{{
        rep("public.rtf", "{\\rtf1 x}"),
        rep("com.apple.flat-rtfd", "rtfd"),
        rep("public.html", "<p>x</p>"),
        rep("public.png", "png"),
        rep("public.heic", "heic"),
        rep("com.adobe.pdf", "pdf"),
        rep("org.nspasteboard.ConcealedType", ""),
        rep("public.url", "https://example.org/"),
        rep("com.example.private", "p"),
    }};
    // Nine representations give seven formats: the flat RTFD and the empty concealed mark are not
    // written. Without files, the web address does become the URI list, placed after the formats
    // that map directly.
    EXPECT_EQ(formatsForWriting(items), (std::vector<Format>{
                                            {"text/rtf", toBytes("{\\rtf1 x}")},
                                            {"text/html", toBytes("<p>x</p>")},
                                            {"image/png", toBytes("png")},
                                            {"image/heic", toBytes("heic")},
                                            {"application/pdf", toBytes("pdf")},
                                            {"com.example.private", toBytes("p")},
                                            {"text/uri-list", toBytes("https://example.org/\r\n")},
                                        }));
    EXPECT_TRUE(formatsForWriting({}).empty());
}

} // namespace
} // namespace ostrel
