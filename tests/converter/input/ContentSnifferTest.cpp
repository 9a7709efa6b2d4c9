/*
 * Checks that file types are recognised from contents alone, with no help from a file name.
 * ContentSniffer::identify is given leading bytes in memory, and a table pairs each sample with a
 * type identifier or with nothing. ContentSniffer::sniff is given paths, which lets the second
 * test cover what a few leading bytes cannot settle: entries inside a zip, a directory far into an
 * OLE file, and paths that are not regular files.
 */
#include "input/ContentSniffer.h"

#include "SampleFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ostrel {
namespace {

// Joins the byte values and the tail. Values are ints so that 0xFF needs no cast at the call;
// above 255 only the low eight bits would remain. A tail that contains zero bytes needs an
// explicit string_view length, as the Ogg sample does with 22, because a plain literal ends at its
// first zero.
Bytes bytes(std::initializer_list<int> values, std::string_view tail = {}) {
    Bytes b;
    for (int v : values) b.push_back(static_cast<std::uint8_t>(v));
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

TEST(ContentSnifferTest, IdentifiesLeadingBytes) {
    struct Row {
        std::string name;
        Bytes head;
        std::optional<std::string> type;
    };
    // Three packets of 188 bytes, with the marker at 0, 188 and 376. The repetition matters, since
    // 0x47 alone is also the letter G, which ordinary text can start with.
    Bytes transportStream(188 * 3, 0);
    transportStream[0] = transportStream[188] = transportStream[376] = 0x47;
    const std::vector<Row> rows{
        {"png", test::vipsImage(".png"), "public.png"},
        {"jpeg", test::vipsImage(".jpg"), "public.jpeg"},
        {"gif", test::vipsImage(".gif"), "com.compuserve.gif"},
        {"tiff", test::vipsImage(".tif"), "public.tiff"},
        {"webp", test::vipsImage(".webp"), "org.webmproject.webp"},
        {"heic", test::isoMedia("heic", "mif1heic"), "public.heic"},
        {"heif image of HEVC under mif1", test::isoMedia("mif1", "heicmiaf"), "public.heic"},
        {"avif", test::isoMedia("avif", "mif1miaf"), "public.avif"},
        {"mp4", test::isoMedia("isom", "isomavc1"), "public.mpeg-4"},
        {"quicktime", test::isoMedia("qt  "), "com.apple.quicktime-movie"},
        {"m4a", test::isoMedia("M4A ", "M4A isom"), "com.apple.m4a-audio"},
        {"m4v", test::isoMedia("M4V "), "com.apple.m4v-video"},
        {"3gp", test::isoMedia("3gp5"), "public.3gpp"},
        {"wav", test::wavSound(), "com.microsoft.waveform-audio"},
        {"aiff", test::aiffSound(), "public.aiff-audio"},
        {"mp3 with tag", test::mp3Sound(), "public.mp3"},
        {"mp3 frame", bytes({0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0}), "public.mp3"},
        {"adts", bytes({0xFF, 0xF1, 0x50, 0x80, 0x02, 0x1F, 0xFC}), "public.aac-audio"},
        {"flac", bytes({}, "fLaC\0\0\0\x22"), "org.xiph.flac"},
        {"ogg opus", bytes({}, std::string_view("OggS\0\x02\0\0\0\0\0\0\0\0OpusHead", 22)), "org.xiph.opus"},
        {"matroska", bytes({0x1A, 0x45, 0xDF, 0xA3, 0x9F, 0x42, 0x82, 0x88}, "matroska"), "org.matroska.mkv"},
        {"webm", bytes({0x1A, 0x45, 0xDF, 0xA3, 0x9F, 0x42, 0x82, 0x84}, "webm"), "org.webmproject.webm"},
        {"avi", bytes({}, std::string_view("RIFF\0\0\0\0AVI LIST", 16)), "public.avi"},
        {"mpeg program stream", bytes({0x00, 0x00, 0x01, 0xBA, 0x44}), "public.mpeg"},
        {"transport stream", transportStream, "public.mpeg-2-transport-stream"},
        {"pdf", test::pdfDocument(), "com.adobe.pdf"},
        {"svg", test::svgDrawing(), "public.svg-image"},
        {"html", test::htmlDocument(), "public.html"},
        {"xhtml holding an svg", toBytes("<html><body><svg width=\"1\"></svg></body></html>"), "public.html"},
        {"rtf", test::rtfDocument(), "public.rtf"},
        {"ole word", test::oleWordDocument(), "com.microsoft.word.doc"},
        {"zip", bytes({'P', 'K', 3, 4, 20, 0}), "public.zip-archive"},
        {"plain text", toBytes("Dear Ann,\nthe photos are attached.\n"), std::nullopt},
        {"xml that is not svg", toBytes("<?xml version=\"1.0\"?><svgfile/>"), std::nullopt},
        {"bmp-like text", toBytes("BM is not a bitmap"), std::nullopt},
        {"empty", Bytes(), std::nullopt},
        {"ole without a word stream", bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}), std::nullopt},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    for (const Row& row : rows) EXPECT_EQ(ContentSniffer::identify(row.head), row.type) << row.name;
}

TEST(ContentSnifferTest, LooksIntoContainersAndReadsOnlyRegularFiles) {
    test::TempFolder folder;
    // Neither file has an extension and both are zips, so the entry name is what separates them.
    test::writeZip(folder / "word", "word/document.xml");
    test::writeZip(folder / "other", "content.xml");
    // The directory sector of a Word file lies beyond the first bytes read.
    Bytes ole = test::oleWordDocument();
    // Keeps the 512-byte header, which in an OLE file comes before sector 0.
    Bytes farOle(ole.begin(), ole.begin() + 512);
    // The header field at 0x30 holds the number of the first directory sector. Sector n starts at
    // (n + 1) * 512, so sector 20 starts at 21 * 512 = 10752.
    farOle[0x30] = 20;
    // Zeros fill the file up to exactly 10752 bytes. This has to happen before the insert, so that
    // the old content from offset 1024, which was sector 1, lands where the header now points.
    farOle.resize(512 * 21, 0);
    farOle.insert(farOle.end(), ole.begin() + 1024, ole.end());
    test::writeFile(folder / "far-ole", farOle);
    // Asserted because a pipe that was never made would also give nullopt below, and the check
    // would prove nothing. Nobody writes to it, so a plain blocking open for reading would hang.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);

    EXPECT_EQ(ContentSniffer::sniff(folder / "word"), "org.openxmlformats.wordprocessingml.document");
    EXPECT_EQ(ContentSniffer::sniff(folder / "other"), "public.zip-archive");
    EXPECT_EQ(ContentSniffer::sniff(folder / "far-ole"), "com.microsoft.word.doc");
    EXPECT_EQ(ContentSniffer::sniff(folder / "pipe"), std::nullopt) << "a pipe is neither opened for long nor read";
    // A folder and a missing path are answered with nullopt, not with an exception.
    EXPECT_EQ(ContentSniffer::sniff(folder.path()), std::nullopt);
    EXPECT_EQ(ContentSniffer::sniff(folder / "missing"), std::nullopt);
}

} // namespace
} // namespace ostrel
