/*
 * Checks what copyConvertedFiles writes to a fake pasteboard, what it returns, and how often it
 * writes. Every file becomes an item with its URL, and a PNG copied alone carries its bytes too.
 * The marker goes on the pasteboard but not into the returned snapshot, so the two are compared
 * separately.
 */
#include "converter/ConvertedFilesClipboard.h"

#include "FakePasteboard.h"
#include "TemporaryDirectory.h"
#include "PictureRecipe.h"
#include "clip/PasteboardType.h"
#include "output/FileURL.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel::test {
namespace {

namespace PT = PasteboardType;

ClipRepresentation rep(std::string_view type, Bytes data) { return {std::string(type), std::move(data)}; }
ClipRepresentation urlOf(const std::filesystem::path& file) { return rep(PT::fileURL, toBytes(fileURLString(file))); }
const ClipRepresentation marker = rep(PT::ostrelRestored, toBytes("1"));

TEST(ConvertedFilesClipboardTest, FilesGoOnTheClipboardMarkedAsTheProgramsOwn) {
    TemporaryDirectory folder;
    const auto photo = folder / "photo one.png";
    const Bytes png = makePNG(40, 30);
    std::ofstream(photo, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                 static_cast<std::streamsize>(png.size()));
    // Never written to disk: among several files only its URL is needed.
    const auto other = folder / "other.png";

    FakePasteboard pasteboard;
    const auto single = copyConvertedFiles(pasteboard, {photo});
    const ClipSnapshot expectedSingle{{{urlOf(photo), rep(PT::png, png)}}};
    EXPECT_EQ(single, expectedSingle) << "what the history keeps carries no marker";
    EXPECT_EQ(pasteboard.content(), (std::vector<ClipPasteboardItem>{{urlOf(photo), rep(PT::png, png), marker}}));
    EXPECT_EQ(pasteboard.writeCount(), 1);

    // The photo still exists and its bytes could be read, but beside a second file it is copied as
    // a URL only.
    const auto two = copyConvertedFiles(pasteboard, {photo, other});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->items.size(), 2u);
    EXPECT_EQ(pasteboard.content(), (std::vector<ClipPasteboardItem>{{urlOf(photo), marker}, {urlOf(other)}}))
        << "several files carry no image bytes, and only the first item the marker";
    // One more than before: two files are still a single write.
    EXPECT_EQ(pasteboard.writeCount(), 2);

    EXPECT_FALSE(copyConvertedFiles(pasteboard, {}));
    EXPECT_EQ(pasteboard.writeCount(), 2) << "nothing to write leaves the clipboard alone";
}

} // namespace
} // namespace ostrel::test
