/*
 * Checks which files JPEGStream::inspect accepts and what width, height and component count it
 * reports for them. One table holds JPEGs that must be taken, the other holds files that must give
 * an empty result. Several of the refused files are copies of one good JPEG, changed at offsets
 * counted from its frame header.
 */
#include "combine/JPEGStream.h"

#include "PictureRecipe.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::makePicture;
using test::PictureRecipe;

// The offset of the first marker `code` in a JPEG made by libvips.
std::size_t markerAt(const Bytes& jpeg, std::uint8_t code) {
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code) return i;
    }
    // Zero can stand for "not found" because the search starts at 2, behind the start marker.
    return 0;
}

TEST(JPEGStreamTest, JPEGsAPDFCanCarryAsTheyAre) {
    struct Row {
        const char* name;
        Bytes file;
        JPEGStream stream;
    };
    Bytes trailing = makePicture({.width = 60, .height = 20});
    // The added bytes include FF D8, so neither a late start marker nor a missing end marker at
    // the very end may matter.
    trailing.insert(trailing.end(), {'M', 'P', 'F', 0xFF, 0xD8, 0x00});
    const std::vector<Row> rows{
        {"baseline colour", makePicture({.width = 60, .height = 20}), {60, 20, 3}},
        {"progressive", makePicture({.width = 33, .height = 17, .progressive = true}), {33, 17, 3}},
        {"grey", makePicture({.width = 8, .height = 9, .grey = true}), {8, 9, 1}},
        {"turned (the tag does not matter here)", makePicture({.width = 60, .height = 20, .orientation = 6}),
         {60, 20, 3}},
        {"data after the end", trailing, {60, 20, 3}},
    };
    for (const Row& row : rows) {
        const auto stream = JPEGStream::inspect(row.file);
        ASSERT_TRUE(stream) << row.name;
        EXPECT_EQ(*stream, row.stream) << row.name;
    }
}

TEST(JPEGStreamTest, DamagedOrUnusualJPEGsAreNotCarried) {
    const Bytes good = makePicture({.width = 64, .height = 64});
    const std::size_t frame = markerAt(good, 0xC0);
    // With 0 the edits below would hit the start of the file, and the rows would be refused for
    // the wrong reason.
    ASSERT_GT(frame, 0u);

    Bytes cutInData(good.begin(), good.end() - 40);
    // Keeps the marker, the length, the sample precision and the first of the two height bytes.
    Bytes cutInHeader(good.begin(), good.begin() + static_cast<long>(frame) + 6);
    Bytes twelveBit = good;
    twelveBit[frame + 4] = 12;
    Bytes arithmetic = good;
    arithmetic[frame + 1] = 0xC9;
    Bytes lossless = good;
    lossless[frame + 1] = 0xC3;
    Bytes badLength = good;
    // This is the high byte of the segment length, which becomes at least 0xFF00, or 65280 bytes.
    badLength[frame + 2] = 0xFF;
    Bytes noWidth = good;
    // The width is the two bytes that follow the height, 7 and 8 bytes from the marker.
    noWidth[frame + 7] = 0;
    noWidth[frame + 8] = 0;
    Bytes notJPEG = makePicture({.suffix = ".png", .width = 40, .height = 30});

    const std::vector<std::pair<const char*, Bytes>> rows{
        {"cut short in the picture data", cutInData},
        {"cut short in the frame header", cutInHeader},
        {"12-bit samples", twelveBit},
        {"arithmetic coding", arithmetic},
        {"lossless", lossless},
        {"a segment longer than the file", badLength},
        {"no width", noWidth},
        {"CMYK", makePicture({.width = 40, .height = 30, .cmyk = true})},
        {"a PNG", notJPEG},
        {"nothing", Bytes{}},
        {"only the start marker", Bytes{0xFF, 0xD8}},
    };
    for (const auto& [name, file] : rows) EXPECT_FALSE(JPEGStream::inspect(file)) << name;
}

} // namespace
} // namespace ostrel
