/*
 * Checks what PictureHeader::read reports of files on disk: the recorded resolution in each
 * direction, if there is one, and the orientation. Each row's picture is made, written to a
 * temporary folder, read back and compared. Two last reads cover a file that is no picture and a
 * path that does not exist, both of which must give nothing.
 */
#include "combine/PictureHeader.h"

#include "PictureRecipe.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::makePicture;
using test::PictureRecipe;

TEST(PictureHeaderTest, RecordedResolutionAndOrientation) {
    test::TempFolder folder;
    struct Row {
        const char* name;
        PictureRecipe spec;
        std::optional<double> across, down;
        int orientation;
    };
    const std::vector<Row> rows{
        {"a.jpg", {.width = 40, .height = 30, .dpi = 300, .verticalDPI = 150}, 300, 150, 1},
        {"b.jpg", {.width = 40, .height = 30, .noResolution = true}, std::nullopt, std::nullopt, 1},
        {"c.jpg", {.width = 40, .height = 30, .orientation = 6, .dpi = 96}, 96, 96, 6},
        {"d.png", {.suffix = ".png", .width = 40, .height = 30, .dpi = 144}, 144, 144, 1},
        {"e.png", {.suffix = ".png", .width = 40, .height = 30, .noResolution = true}, std::nullopt, std::nullopt, 1},
        {"f.tif", {.suffix = ".tif", .width = 40, .height = 30, .dpi = 300, .verticalDPI = 600}, 300, 600, 1},
        {"g.gif", {.suffix = ".gif", .width = 40, .height = 30}, std::nullopt, std::nullopt, 1},
    };
    for (const Row& row : rows) {
        test::writeFile(folder / row.name, makePicture(row.spec));
        const auto header = PictureHeader::read(folder / row.name);
        ASSERT_TRUE(header) << row.name;
        EXPECT_EQ(header->orientation, row.orientation) << row.name;
        // Presence is compared first and fatally, so the dereferences below happen only when both
        // sides hold a value.
        ASSERT_EQ(header->horizontalResolution.has_value(), row.across.has_value()) << row.name;
        ASSERT_EQ(header->verticalResolution.has_value(), row.down.has_value()) << row.name;
        if (row.across) {
            // File formats round what they store. PNG counts whole pixels per metre, so 144 per
            // inch is kept as 5669 and reads back as about 143.99.
            EXPECT_NEAR(*header->horizontalResolution, *row.across, 0.05) << row.name;
        }
        if (row.down) {
            EXPECT_NEAR(*header->verticalResolution, *row.down, 0.05) << row.name;
        }
    }
    test::writeFile(folder / "h.jpg", "not a picture");
    EXPECT_FALSE(PictureHeader::read(folder / "h.jpg"));
    EXPECT_FALSE(PictureHeader::read(folder / "missing.png"));
}

} // namespace
} // namespace ostrel
