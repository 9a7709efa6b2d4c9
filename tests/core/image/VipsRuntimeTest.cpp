#include "image/VipsRuntime.h"

#include "base/ScopedEnv.h"
#include "clip/ClipStore.h"
#include "clip/PasteboardType.h"
#include "image/PixelSize.h"

#include "MappedPlugIns.h"
#include "PictureRecipe.h"
#include "TemporaryDirectory.h"

#include <vips/vips.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ostrel {
namespace {

std::string listed(const std::set<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Ends a check run in a process of its own: what it found wrong goes to standard error, which the
// test shows, and the exit status says whether there was anything.
[[noreturn]] void exitWith(const std::vector<std::string>& problems) {
    for (const auto& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
    std::fflush(stderr);
    std::_Exit(problems.empty() ? 0 : 1);
}

// A 2 × 2 BMP, a format that in libvips only the ImageMagick module reads.
Bytes bmp() {
    Bytes file{'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header: size, offset of the pixels
               40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,            // information header: 2 × 2
               1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,           // one plane, 24 bits, uncompressed
               0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int row = 0; row < 2; ++row) {
        const Bytes pixels{0, 0, 255, 255, 255, 255, 0, 0};  // red, white, two bytes of padding
        file.insert(file.end(), pixels.begin(), pixels.end());
    }
    return file;
}

const char* const onePagePDF = "%PDF-1.4\n"
                               "1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                               "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                               "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 72 72]>>endobj\n"
                               "trailer<</Root 1 0 R>>\n%%EOF\n";

const char* const drawing = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">"
                            "<rect width=\"40\" height=\"30\" fill=\"#3a7\"/></svg>";

// The first box of an ISO base media file: its type and brands, and nothing after them.
Bytes fileTypeBox(const std::string& brand) {
    const std::string size("\0\0\0\x18", 4);
    const std::string version("\0\0\0\0", 4);
    return toBytes(size + "ftyp" + brand + version + brand + "mif1");
}

TEST(VipsRuntimeTest, StartsOnceFromManyThreadsAndBlocksUntrustedLoaders) {
    std::vector<std::thread> threads;
    std::vector<char> results(8, 0);
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&results, i] { results[i] = startVipsBuiltIn() ? 1 : 0; });
    }
    for (auto& t : threads) t.join();
    for (char r : results) EXPECT_EQ(r, 1);

    // librsvg's loader is built into libvips and marked untrusted; after start-up it must refuse to load.
    if (vips_type_find("VipsOperation", "svgload_buffer") == 0) GTEST_SKIP() << "libvips was built without librsvg";
    VipsImage* image = nullptr;
    EXPECT_NE(vips_svgload_buffer(const_cast<char*>(drawing), std::strlen(drawing), &image, nullptr), 0);
    if (image) g_object_unref(image);
    vips_error_clear();
}

// The tray decodes whatever picture an application offers. Each check below runs in a new process of
// this test program, where libvips has not started yet.
TEST(VipsRuntimeTest, TheTraysPicturesMapNoPlugInAndOnlyUntrustedLoadersLeaveThemWithoutThumbnail) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWith([] {
        std::vector<std::string> problems;
        const test::TemporaryDirectory folder;
        ClipStore store(folder.path());
        struct Case {
            const char* name;
            Bytes picture;
            bool thumbnail;
        };
        const std::vector<Case> cases{
            {"PNG", test::makePNG(40, 30), true},
            {"JPEG", test::makeJPEG(41, 30), true},
            {"GIF", test::makePicture({.suffix = ".gif", .width = 42, .height = 30}), true},
            {"TIFF", test::makeTIFF(43, 30), true},
            {"WebP", test::makePicture({.suffix = ".webp", .width = 44, .height = 30}), true},
            {"BMP, read by ImageMagick alone", bmp(), false},
            {"PDF, read by poppler and ImageMagick", toBytes(onePagePDF), false},
            {"SVG, whose built-in loader is not trusted", toBytes(drawing), false},
        };
        for (const auto& c : cases) {
            ClipSnapshot copied;
            copied.items.push_back({ClipRepresentation{std::string(PasteboardType::png), c.picture}});
            const InsertResult result = store.insert(copied, std::nullopt, Date{});
            if (result.outcome != InsertResult::Outcome::inserted) {
                problems.push_back(std::string(c.name) + ": not recorded");
                continue;
            }
            const auto items = store.items("", ClipFilter::images, 100);
            const auto item =
                std::find_if(items.begin(), items.end(), [&](const ClipItem& i) { return i.id == result.id; });
            if (item == items.end()) {
                problems.push_back(std::string(c.name) + ": not listed as a picture");
            } else if (item->thumbnail.has_value() != c.thumbnail) {
                problems.push_back(std::string(c.name) + (c.thumbnail ? ": no thumbnail" : ": a thumbnail"));
            } else if (!c.thumbnail && item->title != "Image") {
                problems.push_back(std::string(c.name) + ": titled " + item->title);
            }
        }
        if (const auto plugIns = test::mappedVipsPlugIns(); !plugIns.empty()) problems.push_back("mapped: " + listed(plugIns));
        return problems;
    }()),
                testing::ExitedWithCode(0), "");
}

TEST(VipsRuntimeTest, OnlyAHEIFPictureBringsInTheHEIFModuleAndNothingElse) {
    if (!std::filesystem::exists(vipsModuleFolder() / "vips-heif.so")) GTEST_SKIP() << "libvips has no HEIF module";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* brand;
        bool heif;
    };
    // An MP4 video begins with a file-type box too.
    for (const Case c : {Case{"isom", false}, Case{"heic", true}, Case{"mif1", true}, Case{"avif", true}}) {
        EXPECT_EXIT(exitWith([&] {
            std::vector<std::string> problems;
            // Only the header: nothing can be decoded from it, but it names the format.
            readPixelSize(fileTypeBox(c.brand));
            const auto plugIns = test::mappedVipsPlugIns();
            if (plugIns.contains("vips-heif.so") != c.heif) {
                problems.push_back(std::string("HEIF module ") + (c.heif ? "missing" : "mapped"));
            }
            for (const auto& name : plugIns) {
                if (name != "vips-heif.so" && !name.starts_with("libheif")) problems.push_back("mapped: " + name);
            }
            return problems;
        }()),
                    testing::ExitedWithCode(0), "")
            << c.brand;
    }
}

// The programs the tray starts inherit its environment, in which libvips's start-up changes nothing.
TEST(VipsRuntimeTest, LeavesVIPSHOMEAsItFoundIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* home : {static_cast<const char*>(nullptr), "/opt/vips"}) {
        EXPECT_EXIT(exitWith([&] {
            const ScopedEnv given("VIPSHOME", home);
            std::vector<std::string> problems;
            if (!startVips()) problems.push_back("libvips did not start");
            const char* after = std::getenv("VIPSHOME");
            if ((after == nullptr) != (home == nullptr) || (after && std::string(after) != home)) {
                problems.push_back(std::string("VIPSHOME is ") + (after ? after : "unset"));
            }
            return problems;
        }()),
                    testing::ExitedWithCode(0), "")
            << (home ? home : "unset");
    }
}

} // namespace
} // namespace ostrel
