/*
 * Checks how a path is split into names, how a file's size is read, and when two input values
 * count as the same. Name tests use paths as plain strings, so nothing has to exist on disk; only
 * the byte count test writes a file. Equality compares the path text as given, and the hash set
 * relies on that same rule.
 */
#include "vocabulary/FileNames.h"
#include "vocabulary/InputFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace ostrel {
namespace {

// Only the part after the last dot goes, so "a.tar.gz" gives "a.tar". A leading dot, as in
// ".profile", or a final dot, as in "trailing.", starts no extension.
TEST(InputFileTest, BaseNameDropsOnlyTheLastExtension) {
    const std::vector<std::pair<std::string, std::string>> rows{
        {"/p/holiday.large.png", "holiday.large"},
        {"/p/a.tar.gz", "a.tar"},
        {"/p/notes", "notes"},
        {"/p/Report.DOCX", "Report"},
        {"/p/.profile", ".profile"},
        {"/p/trailing.", "trailing."},
        {"/p/My Movie (2).mov", "My Movie (2)"},
        {"relative/clip.mp4", "clip"},
    };
    for (const auto& [path, base] : rows) {
        // The parentheses keep the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ((InputFile{path, InputKind::image, "public.png"}).baseName(), base) << path;
    }
}

TEST(FileNamesTest, LastComponentAndExtension) {
    EXPECT_EQ(lastPathComponent("/a/photos/"), "photos");
    EXPECT_EQ(lastPathComponent("/a/b.png"), "b.png");
    EXPECT_EQ(lastPathComponent("/"), "/");
    EXPECT_EQ(lastPathComponent("name"), "name");
    EXPECT_EQ(pathExtension("a.tar.gz"), "gz");
    EXPECT_EQ(pathExtension(".profile"), "");
    EXPECT_EQ(pathExtension("notes."), "");
    EXPECT_EQ(pathExtension("notes"), "");
}

TEST(InputFileTest, ByteCountReadsTheFileSizeAndIsZeroWhenUnavailable) {
    test::TempFolder folder;
    test::writeFile(folder / "six.bin", "123456");
    EXPECT_EQ((InputFile{folder / "six.bin", InputKind::image, "public.png"}).byteCount(), 6);
    // A missing file and a folder both give 0 rather than an error.
    EXPECT_EQ((InputFile{folder / "missing.png", InputKind::image, "public.png"}).byteCount(), 0);
    EXPECT_EQ((InputFile{folder.path(), InputKind::image, "public.png"}).byteCount(), 0);
}

TEST(InputFileTest, EqualityAndHashCoverAllThreeFieldsAndTheUrlAsGiven) {
    const InputFile a{"/p/./a.png", InputKind::image, "public.png"};
    EXPECT_EQ(a, (InputFile{"/p/./a.png", InputKind::image, "public.png"}));
    EXPECT_NE(a, (InputFile{"/p/a.png", InputKind::image, "public.png"}));
    EXPECT_NE((InputFile{"/p//a.png", InputKind::image, "public.png"}), (InputFile{"/p/a.png", InputKind::image, "public.png"}));
    EXPECT_NE(a, (InputFile{"/p/./a.png", InputKind::svg, "public.png"}));
    EXPECT_NE(a, (InputFile{"/p/./a.png", InputKind::image, "public.jpeg"}));
    // Three elements go in, but the repeated one collapses, leaving 2.
    const std::unordered_set<InputFile> set{a, a, InputFile{"/p/a.png", InputKind::image, "public.png"}};
    EXPECT_EQ(set.size(), 2u);
}

} // namespace
} // namespace ostrel
