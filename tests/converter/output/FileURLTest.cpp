#include "output/FileURL.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Escaping works byte by byte: the two bytes of é become `%C3%A9`, and a literal `%` becomes
// `%25`.
TEST(FileURLTest, PercentEscapesWhatAPathMayNotHold) {
    const std::vector<std::pair<std::string, std::string>> rows{
        {"/home/ann/photo.png", "file:///home/ann/photo.png"},
        {"/home/ann/My Photo #1?.png", "file:///home/ann/My%20Photo%20%231%3F.png"},
        {"/tmp/caf\xC3\xA9 100%.jpg", "file:///tmp/caf%C3%A9%20100%25.jpg"},
        {"/tmp/a[1]{2}<3>\"4\"\\5^`|.txt", "file:///tmp/a%5B1%5D%7B2%7D%3C3%3E%224%22%5C5%5E%60%7C.txt"},
        {"/tmp/keep-._~!$&'()*+,;=:@.pdf", "file:///tmp/keep-._~!$&'()*+,;=:@.pdf"},
    };
    for (const auto& [path, url] : rows) EXPECT_EQ(fileURLString(path), url) << path;
}

TEST(FileURLTest, RelativePathsBecomeAbsolute) {
    const std::string url = fileURLString("x.png");
    EXPECT_EQ(url.rfind("file:///", 0), 0u);
    EXPECT_EQ(url.substr(url.size() - 6), "/x.png");
}

} // namespace
} // namespace ostrel
