/*
 * Checks which representations of finished files are offered to the clipboard. Real files in a
 * temporary folder go through `snapshot`, and the result is compared with hand-built expected
 * values. A file's URL comes first in its item; image bytes follow only for a single readable file
 * of an accepted type within the size limit. The type table is checked separately, on paths alone.
 */
#include "output/ConversionClipboard.h"

#include "output/FileURL.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace ostrel {
namespace {

using test::TempFolder;
using test::writeFile;

// Uses the same `fileURLString` as the expected value, so a comparison with it proves the
// structure of an item but not the escaping.
ClipRepresentation urlOf(const std::filesystem::path& path) { return {"public.file-url", toBytes(fileURLString(path))}; }

// The period of 251 doesn't divide common block sizes, so misplaced blocks show up: byte 4096 is
// 80, while byte 0 is 0.
Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
    return bytes;
}

TEST(ConversionClipboardTest, OneSmallImageCarriesItsBytesAfterItsURL) {
    TempFolder folder;
    const auto path = folder / "Holiday under 5MB.png";
    const Bytes bytes = pattern(2'000'000);
    writeFile(path, bytes);
    const ClipSnapshot snapshot = ConversionClipboard::snapshot({path});
    ASSERT_EQ(snapshot.items.size(), 1u);
    ASSERT_EQ(snapshot.items[0].size(), 2u);
    EXPECT_EQ(snapshot.items[0][0], urlOf(path));
    // The literal text is needed because `urlOf` would go wrong in the same way if the spaces
    // stayed unescaped.
    EXPECT_EQ(toString(snapshot.items[0][0].data).find("Holiday%20under%205MB.png") != std::string::npos, true);
    EXPECT_EQ(snapshot.items[0][1], (ClipRepresentation{"public.png", bytes}));
}

TEST(ConversionClipboardTest, OnlyTheURLWhenTheImageIsLargeUnreadableOrNotOfTheFourTypes) {
    TempFolder folder;
    const auto large = folder / "large.png";
    writeFile(large, "");
    // Growing an empty file gives it the size without writing 60 MB of content.
    std::filesystem::resize_file(large, 60'000'000);
    const auto limit = folder / "limit.jpg";
    writeFile(limit, "");
    // One byte over is the smallest size that must be refused; the test below covers the limit
    // itself.
    std::filesystem::resize_file(limit, ConversionClipboard::maxImageBytes + 1);
    writeFile(folder / "anim.gif", "GIF89a");
    writeFile(folder / "doc.pdf", "%PDF-1.4");
    // A folder with an image's extension passes a check by name, yet has no bytes to read.
    std::filesystem::create_directory(folder / "folder.png");

    for (const auto& path : {large, limit, folder / "anim.gif", folder / "doc.pdf", folder / "missing.png",
                             folder / "folder.png"}) {
        const ClipSnapshot snapshot = ConversionClipboard::snapshot({path});
        EXPECT_EQ(snapshot, (ClipSnapshot{{{urlOf(path)}}})) << path;
    }
}

TEST(ConversionClipboardTest, AnImageOfExactlyTheLimitStillGoesWithItsBytes) {
    TempFolder folder;
    const auto path = folder / "exact.heic";
    writeFile(path, "");
    std::filesystem::resize_file(path, ConversionClipboard::maxImageBytes);
    const ClipSnapshot snapshot = ConversionClipboard::snapshot({path});
    ASSERT_EQ(snapshot.items.size(), 1u);
    ASSERT_EQ(snapshot.items[0].size(), 2u);
    EXPECT_EQ(snapshot.items[0][1].type, "public.heic");
    EXPECT_EQ(snapshot.items[0][1].data.size(), static_cast<std::size_t>(ConversionClipboard::maxImageBytes));
}

TEST(ConversionClipboardTest, SeveralFilesCarryOnlyTheirURLsAndNoneGiveAnEmptySnapshot) {
    TempFolder folder;
    writeFile(folder / "a.jpg", "jpeg one");
    writeFile(folder / "b.jpg", "jpeg two");
    // Either file alone would qualify by type and size, so it is their number that keeps the bytes
    // out.
    EXPECT_EQ(ConversionClipboard::snapshot({folder / "a.jpg", folder / "b.jpg"}),
              (ClipSnapshot{{{urlOf(folder / "a.jpg")}, {urlOf(folder / "b.jpg")}}}));
    EXPECT_TRUE(ConversionClipboard::snapshot({}).items.empty());
}

TEST(ConversionClipboardTest, ImageTypeGoesByTheExtensionAlone) {
    // None of these paths needs to exist. Case is ignored, `.heif` is refused although `.heic` is
    // accepted, and `/a/png` has no dot and so no extension.
    const std::vector<std::pair<std::string, std::optional<std::string>>> rows{
        {"/a/x.png", "public.png"},   {"/a/x.PNG", "public.png"},   {"/a/x.tif", "public.tiff"},
        {"/a/x.tiff", "public.tiff"}, {"/a/x.jpg", "public.jpeg"},  {"/a/x.JPEG", "public.jpeg"},
        {"/a/x.heic", "public.heic"}, {"/a/x.heif", std::nullopt},  {"/a/x.gif", std::nullopt},
        {"/a/x.pdf", std::nullopt},   {"/a/x.webp", std::nullopt},  {"/a/png", std::nullopt},
    };
    for (const auto& [path, type] : rows) EXPECT_EQ(ConversionClipboard::imageType(path), type) << path;
}

} // namespace
} // namespace ostrel
