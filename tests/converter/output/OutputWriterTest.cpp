#include "output/OutputWriter.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <thread>

namespace ostrel {
namespace {

using test::listFolder;
using test::readFile;
using test::TempFolder;
using test::writeFile;

std::string tooMany(const std::filesystem::path& folder, std::string_view what) {
    return "Can't save in \xE2\x80\x9C" + folder.filename().string() + "\xE2\x80\x9D: too many " + std::string(what) +
           " with this name. Choose another folder in Settings.";
}

template <typename F>
std::string messageOf(F&& f) {
    try {
        f();
    } catch (const ConversionError& error) {
        return error.errorDescription();
    }
    return "(no error)";
}

TEST(OutputWriterTest, Names) {
    EXPECT_EQ(OutputWriter::name("photo", "png", 0), "photo.png");
    EXPECT_EQ(OutputWriter::name("photo", "png", 1), "photo (1).png");
    EXPECT_EQ(OutputWriter::name("photo", "png", 9999), "photo (9999).png");
    EXPECT_EQ(OutputWriter::name("Holiday under 5MB", "jpg", 2), "Holiday under 5MB (2).jpg");
    EXPECT_EQ(OutputWriter::name("notes", "", 0), "notes");
    EXPECT_EQ(OutputWriter::name("notes", std::nullopt, 3), "notes (3)");
}

TEST(OutputWriterTest, WriteTakesTheFirstFreeNameAndReplacesNothing) {
    TempFolder folder;
    writeFile(folder / "photo.png", "first");
    writeFile(folder / "photo (1).png", "second");
    const OutputWriter writer;
    const auto written = writer.write(toBytes("new picture"), "photo", "png", folder.path());
    EXPECT_EQ(written, folder / "photo (2).png");
    EXPECT_EQ(readFile(written), toBytes("new picture"));
    EXPECT_EQ(readFile(folder / "photo.png"), toBytes("first"));
    EXPECT_EQ(readFile(folder / "photo (1).png"), toBytes("second"));
    EXPECT_EQ(listFolder(folder.path()), (std::set<std::string>{"photo.png", "photo (1).png", "photo (2).png"}))
        << "nothing else is left in the folder";
}

TEST(OutputWriterTest, WriteFromPiecesJoinsThemInOrderUnderTheFirstFreeName) {
    TempFolder folder;
    writeFile(folder / "photo.png", "first");
    const OutputWriter writer;
    const auto written = writer.write(
        [](const OutputWriter::Sink& sink) {
            for (std::string_view piece : {"new ", "", "picture"}) sink(toBytes(piece));
        },
        "photo", "png", folder.path());
    EXPECT_EQ(written, folder / "photo (1).png");
    EXPECT_EQ(readFile(written), toBytes("new picture"));
    EXPECT_EQ(readFile(folder / "photo.png"), toBytes("first"));
    EXPECT_EQ(listFolder(folder.path()), (std::set<std::string>{"photo.png", "photo (1).png"}));
}

TEST(OutputWriterTest, WriteWithoutExtensionAndEmptyContents) {
    TempFolder folder;
    const OutputWriter writer;
    EXPECT_EQ(writer.write(toBytes("a"), "notes", "", folder.path()), folder / "notes");
    EXPECT_EQ(writer.write(Bytes(), "notes", "", folder.path()), folder / "notes (1)");
    EXPECT_EQ(readFile(folder / "notes"), toBytes("a"));
    EXPECT_TRUE(readFile(folder / "notes (1)").empty());
    struct stat status {};
    ASSERT_EQ(::stat((folder / "notes").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~[] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }()) << "a new file gets the usual permissions";
}

TEST(OutputWriterTest, AfterTheLastNumberWriteAndMoveGiveUpWithoutReplacing) {
    TempFolder outer;
    const std::filesystem::path folder = outer / "Exports";
    std::filesystem::create_directory(folder);
    for (int i = 0; i <= OutputWriter::maxIndex; ++i) writeFile(folder / OutputWriter::name("photo", "png", i), "old");
    const OutputWriter writer;

    EXPECT_EQ(messageOf([&] { writer.write(toBytes("new"), "photo", "png", folder); }), tooMany(folder, "files"));

    const std::filesystem::path temporary = outer / "export.tmp";
    writeFile(temporary, "exported");
    EXPECT_EQ(messageOf([&] { writer.move(temporary, "photo", "png", folder); }), tooMany(folder, "files"));
    EXPECT_FALSE(std::filesystem::exists(temporary)) << "the temporary file is removed on failure too";

    EXPECT_EQ(listFolder(folder).size(), 10'000u);
    for (int i : {0, 1, 5000, 9999}) EXPECT_EQ(readFile(folder / OutputWriter::name("photo", "png", i)), toBytes("old"));
}

TEST(OutputWriterTest, MoveTakesTheFirstFreeNameAndRemovesTheTemporaryFile) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "out");
    writeFile(folder / "out" / "clip.mp4", "existing");
    writeFile(folder / "export.tmp", "exported");
    const OutputWriter writer;
    const auto moved = writer.move(folder / "export.tmp", "clip", "mp4", folder / "out");
    EXPECT_EQ(moved, folder / "out" / "clip (1).mp4");
    EXPECT_EQ(readFile(moved), toBytes("exported"));
    EXPECT_EQ(readFile(folder / "out" / "clip.mp4"), toBytes("existing"));
    EXPECT_FALSE(std::filesystem::exists(folder / "export.tmp"));
}

TEST(OutputWriterTest, MoveCopiesAcrossFileSystems) {
    // /dev/shm is a memory file system on most machines; the test folder lies elsewhere.
    TempFolder folder;
    struct stat shm {}, here {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(folder.path().c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
        ::access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "no second file system to move from";
    }
    const std::filesystem::path temporary = "/dev/shm/ostrel-move-test-" + std::to_string(::getpid()) + ".wav";
    Bytes content(3 << 20);
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 7);
    writeFile(temporary, content);
    writeFile(folder / "tone.wav", "existing");

    const auto moved = OutputWriter().move(temporary, "tone", "wav", folder.path());
    EXPECT_EQ(moved, folder / "tone (1).wav");
    EXPECT_EQ(readFile(moved), content);
    EXPECT_EQ(readFile(folder / "tone.wav"), toBytes("existing"));
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(listFolder(folder.path()), (std::set<std::string>{"tone.wav", "tone (1).wav"}));
}

TEST(OutputWriterTest, MakeFolderSkipsTakenNamesOfAnyKind) {
    TempFolder parent;
    writeFile(parent / "Pages", "a file, not a folder");
    std::filesystem::create_directory(parent / "Pages (1)");
    writeFile(parent / "Pages (1)" / "keep.txt", "kept");
    const OutputWriter writer;
    const auto made = writer.makeFolder("Pages", parent.path());
    EXPECT_EQ(made, parent / "Pages (2)");
    EXPECT_TRUE(std::filesystem::is_directory(made));
    EXPECT_TRUE(std::filesystem::is_empty(made));
    EXPECT_EQ(readFile(parent / "Pages"), toBytes("a file, not a folder"));
    EXPECT_EQ(readFile(parent / "Pages (1)" / "keep.txt"), toBytes("kept"));
}

TEST(OutputWriterTest, MakeFolderGivesUpAfterTheLastNumberAndCreatesNoParents) {
    TempFolder outer;
    const std::filesystem::path parent = outer / "Scans";
    std::filesystem::create_directory(parent);
    for (int i = 0; i <= OutputWriter::maxIndex; ++i) std::filesystem::create_directory(parent / OutputWriter::name("doc", {}, i));
    const OutputWriter writer;
    EXPECT_EQ(messageOf([&] { writer.makeFolder("doc", parent); }), tooMany(parent, "folders"));

    const std::filesystem::path missing = outer / "gone" / "deeper";
    EXPECT_EQ(messageOf([&] { writer.makeFolder("doc", missing); }),
              "Can't save in \xE2\x80\x9C"
              "deeper\xE2\x80\x9D: No such file or directory. Choose another folder in Settings.");
    EXPECT_FALSE(std::filesystem::exists(outer / "gone"));
}

TEST(OutputWriterTest, DirectoryForEachDestination) {
    TempFolder folder;
    writeFile(folder / "movie.mov", "x");
    EXPECT_EQ(OutputWriter::directory("/home/ann/Desktop/movie.mov", OutputDestination::nextToOriginal()),
              std::filesystem::path("/home/ann/Desktop"));
    EXPECT_EQ(OutputWriter::directory("/home/ann/Desktop/movie.mov", OutputDestination::folder(folder.path())),
              folder.path());
    EXPECT_EQ(messageOf([&] { OutputWriter::directory("/a/b.png", OutputDestination::folder(folder / "movie.mov")); }),
              "The folder \xE2\x80\x9C"
              "movie.mov\xE2\x80\x9D is gone. Choose another one in Settings.");
    EXPECT_EQ(messageOf([&] { OutputWriter::directory("/a/b.png", OutputDestination::folder(folder / "Exports/")); }),
              "The folder \xE2\x80\x9C"
              "Exports\xE2\x80\x9D is gone. Choose another one in Settings.");
}

TEST(OutputWriterTest, TemporaryURLsAreFreshNamesInTheTemporaryFolder) {
    const auto first = OutputWriter::temporaryURL("m4a");
    const auto second = OutputWriter::temporaryURL("m4a");
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent_path(), std::filesystem::temp_directory_path());
    EXPECT_TRUE(std::regex_match(first.filename().string(),
                                 std::regex("ostrel-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.m4a")))
        << first;
    EXPECT_FALSE(std::filesystem::exists(first));
}

TEST(OutputWriterTest, ConcurrentWritersNeverReplaceEachOther) {
    TempFolder folder;
    const OutputWriter writer;
    constexpr int threads = 8, each = 25;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&writer, &folder, t] {
            for (int k = 0; k < each; ++k) {
                writer.write(toBytes(std::to_string(t) + "-" + std::to_string(k)), "page", "txt", folder.path());
            }
        });
    }
    for (auto& worker : workers) worker.join();
    std::set<std::string> contents;
    for (const auto& name : listFolder(folder.path())) contents.insert(ostrel::toString(readFile(folder / name)));
    EXPECT_EQ(listFolder(folder.path()).size(), static_cast<std::size_t>(threads * each));
    EXPECT_EQ(contents.size(), static_cast<std::size_t>(threads * each)) << "every write kept its own file";
}

} // namespace
} // namespace ostrel
