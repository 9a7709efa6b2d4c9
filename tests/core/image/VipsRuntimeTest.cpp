#include "image/VipsRuntime.h"

#include <vips/vips.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace ostrel {
namespace {

TEST(VipsRuntimeTest, StartsOnceFromManyThreadsAndBlocksUntrustedLoaders) {
    std::vector<std::thread> threads;
    std::vector<char> results(8, 0);
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&results, i] { results[i] = startVips() ? 1 : 0; });
    }
    for (auto& t : threads) t.join();
    for (char r : results) EXPECT_EQ(r, 1);

    // ImageMagick's loader is marked untrusted by libvips; after start-up it must refuse to load.
    const char* magickLoader = "magickload_buffer";
    if (vips_type_find("VipsOperation", magickLoader) == 0) GTEST_SKIP() << "libvips was built without ImageMagick";
    const char pbm[] = "P1\n1 1\n1\n";  // a PBM that only the ImageMagick loader would be asked for here
    VipsImage* image = nullptr;
    EXPECT_NE(vips_magickload_buffer(const_cast<char*>(pbm), sizeof pbm - 1, &image, nullptr), 0);
    if (image) g_object_unref(image);
    vips_error_clear();
}

} // namespace
} // namespace ostrel
