/*
 * Checks on real folders that makeDataFolderPrivate takes the permissions of group and others away
 * and returns whether it changed anything.
 */
#include "xdg/DataFolder.h"

#include "TemporaryDirectory.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// lstat describes a link itself, not its target. The mask 07777 drops the file type, so the result
// compares with plain values such as 0700.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(DataFolderTest, AFolderOthersMayReadBecomesPrivateAndOnlyThatIsChanged) {
    test::TemporaryDirectory home;
    const auto folder = home.path() / "Ostrel";
    std::filesystem::create_directory(folder);

    ::chmod(folder.c_str(), 0755);
    EXPECT_TRUE(makeDataFolderPrivate(folder));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_FALSE(makeDataFolderPrivate(folder)) << "already private";

    ::chmod(folder.c_str(), 0710);
    EXPECT_TRUE(makeDataFolderPrivate(folder));
    EXPECT_EQ(modeOf(folder), 0700u);

    // The owner's own bits stay as they are.
    ::chmod(folder.c_str(), 0507);
    // 0507 & 0700 is 0500: bits are cleared, and the owner's missing write bit is not added.
    EXPECT_TRUE(makeDataFolderPrivate(folder));
    EXPECT_EQ(modeOf(folder), 0500u);
    ::chmod(folder.c_str(), 0700);

    EXPECT_FALSE(makeDataFolderPrivate(home.path() / "missing")) << "the store makes a missing folder";
    const auto link = home.path() / "link";
    std::filesystem::create_directory_symlink(folder, link);
    ::chmod(folder.c_str(), 0755);
    EXPECT_FALSE(makeDataFolderPrivate(link)) << "a link is not followed";
    // Read from the target, which shows that the call on the link left it alone.
    EXPECT_EQ(modeOf(folder), 0755u);
}

} // namespace
} // namespace ostrel
