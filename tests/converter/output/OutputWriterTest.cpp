/*
 * Saves files and folders into real temporary folders and checks that the first free numbered name
 * is taken and nothing already there is replaced. A typical test fills a folder with taken names,
 * calls the writer, then compares the returned path, the contents and often the folder's whole
 * listing, so a stray staging file fails it too. Contents reach the writer as whole bytes, as
 * pieces through a sink, or through a callback that writes to a path by its name. Injected system
 * call errors drive the last of these down its second staging route. Error texts are compared in
 * full, so they change together with the messages.
 */
#include "output/OutputWriter.h"

#include "FaultyCalls.h"
#include "base/ScopedEnv.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <thread>

namespace ostrel {
namespace {

using test::listFolder;
using test::readFile;
using test::TempFolder;
using test::writeFile;

// Names the folder by its last component alone, between curly quotes spelled as UTF-8 bytes.
// `what` is "files" or "folders", depending on which call gave up.
std::string tooMany(const std::filesystem::path& folder, std::string_view what) {
    return "Can't save in \xE2\x80\x9C" + folder.filename().string() + "\xE2\x80\x9D: too many " + std::string(what) +
           " with this name. Choose another folder in Settings.";
}

// Turns the outcome of `f` into one string to compare. Only a ConversionError is caught; an
// exception of another type escapes and GoogleTest reports it as a failure of the test.
template <typename F>
std::string messageOf(F&& f) {
    try {
        f();
    } catch (const ConversionError& error) {
        return error.errorDescription();
    }
    // Matches none of the messages expected here, so a call that succeeds by mistake fails the
    // comparison and shows this text.
    return "(no error)";
}

// Writes `content` to the file at `path` by its name, as the media libraries do.
void writeByItsName(const std::filesystem::path& path, const Bytes& content) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns from this helper alone, which is why it returns void; the calling
    // test or callback carries on after it.
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
    // Bytes may wait in the stdio buffer until the file is closed, so a failed write can show up
    // here for the first time.
    EXPECT_EQ(std::fclose(file), 0);
}

// The permissions of a file created with mode 0666: a umask of 022 gives 0644. The mask can be
// read only by setting it, so it is 0 for a moment before it is put back; call this while no other
// thread creates files.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

TEST(OutputWriterTest, Names) {
    // Number 0 means the plain name, so the first number that shows is 1.
    EXPECT_EQ(OutputWriter::name("photo", "png", 0), "photo.png");
    EXPECT_EQ(OutputWriter::name("photo", "png", 1), "photo (1).png");
    EXPECT_EQ(OutputWriter::name("photo", "png", 9999), "photo (9999).png");
    EXPECT_EQ(OutputWriter::name("Holiday under 5MB", "jpg", 2), "Holiday under 5MB (2).jpg");
    // An empty extension and an absent one both drop the dot as well.
    EXPECT_EQ(OutputWriter::name("notes", "", 0), "notes");
    EXPECT_EQ(OutputWriter::name("notes", std::nullopt, 3), "notes (3)");
}

TEST(OutputWriterTest, WriteTakesTheFirstFreeNameAndReplacesNothing) {
    TempFolder folder;
    writeFile(folder / "photo.png", "first");
    // With numbers 0 and 1 taken, the new file has to become "photo (2).png".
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
            // The empty piece in the middle must neither end the file nor add anything: "new ", ""
            // and "picture" join to "new picture".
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
    // Empty contents still make a file. It gets number 1 because the line before has just taken
    // "notes".
    EXPECT_EQ(writer.write(Bytes(), "notes", "", folder.path()), folder / "notes (1)");
    EXPECT_EQ(readFile(folder / "notes"), toBytes("a"));
    EXPECT_TRUE(readFile(folder / "notes (1)").empty());
    struct stat status {};
    ASSERT_EQ(::stat((folder / "notes").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, newFileMode()) << "a new file gets the usual permissions";
}

TEST(OutputWriterTest, AfterTheLastNumberWritesGiveUpWithoutReplacing) {
    TempFolder outer;
    const std::filesystem::path folder = outer / "Exports";
    std::filesystem::create_directory(folder);
    // The loop includes maxIndex itself, so numbers 0 to 9999 are all taken, which makes the
    // 10,000 files counted below.
    for (int i = 0; i <= OutputWriter::maxIndex; ++i) writeFile(folder / OutputWriter::name("photo", "png", i), "old");
    const OutputWriter writer;

    EXPECT_EQ(messageOf([&] { writer.write(toBytes("new"), "photo", "png", folder); }), tooMany(folder, "files"));

    // The callback route ends with the same message as the route that takes bytes.
    EXPECT_EQ(messageOf([&] {
                  writer.writeByName([](const std::filesystem::path& p) { writeByItsName(p, toBytes("new")); },
                                     "photo", "png", folder);
              }),
              tooMany(folder, "files"));

    // A staging file left by either failed call would make this 10,001.
    EXPECT_EQ(listFolder(folder).size(), 10'000u);
    for (int i : {0, 1, 5000, 9999}) EXPECT_EQ(readFile(folder / OutputWriter::name("photo", "png", i)), toBytes("old"));
}

TEST(OutputWriterTest, ANameAsLongAsTheFileSystemAllowsStillGetsItsNumberAndTail) {
    TempFolder folder;
    const std::size_t limit = OutputWriter::maxNameBytes(folder.path());
    // The lengths below are unsigned and up to 16 is subtracted from the limit; a smaller limit
    // could wrap round to a huge number.
    ASSERT_GE(limit, 32u);
    const std::string stem(limit - 4, 'x');  // with ".png", a name of the most bytes allowed
    const OutputWriter writer;
    const auto first = writer.write(toBytes("first"), stem, "png", folder.path());
    EXPECT_EQ(first, folder / (stem + ".png"));
    const auto second = writer.write(toBytes("second"), stem, "png", folder.path());
    // The ending " (1).png" takes 8 bytes, so the stem gives way and the ending stays whole. With
    // a limit of 255, the stem of 251 bytes is cut to 247, and 247 + 8 is 255 again.
    EXPECT_EQ(second, folder / (stem.substr(0, limit - 8) + " (1).png"));
    const auto fitted = writer.write(toBytes("third"), OutputName(stem, " under 500KB"), "png", folder.path());
    // The tail " under 500KB" is 12 bytes and ".png" is 4, which leaves limit - 16 for the stem.
    // The shortened name is free, so it carries no number.
    EXPECT_EQ(fitted, folder / (stem.substr(0, limit - 16) + " under 500KB.png"));
    const auto exported =
        writer.writeByName([](const std::filesystem::path& p) { writeByItsName(p, toBytes("fourth")); }, stem, "png",
                           folder.path());
    // Number 1 went to `second`. " (2).png" is 8 bytes too, so the stem is cut at the same place.
    EXPECT_EQ(exported, folder / (stem.substr(0, limit - 8) + " (2).png"));
    EXPECT_EQ(readFile(second), toBytes("second"));
    EXPECT_EQ(readFile(first), toBytes("first"));

    const std::string folderName(limit, 'y');
    EXPECT_EQ(writer.makeFolder(folderName, folder.path()), folder / folderName);
    // A folder has no extension, so just the 4 bytes of " (1)" are taken from its name.
    EXPECT_EQ(writer.makeFolder(folderName, folder.path()), folder / (folderName.substr(0, limit - 4) + " (1)"));
}

TEST(OutputWriterTest, WriteByNameMakesTheFileWhereNobodySeesItThenGivesItTheFirstFreeName) {
    // Runs the same checks over both staging routes: a file without a name, and a hidden file in
    // the destination folder.
    for (const bool unnamed : {true, false}) {
        const char* staging = unnamed ? "unnamed" : "hidden";
        TempFolder folder;
        writeFile(folder / "clip.mp4", "existing");
        test::FaultyCalls calls;
        // open() reports EOPNOTSUPP where the file system can't make unnamed temporary files. With
        // it injected, the writer has to fall back to the hidden file.
        if (!unnamed) calls.tmpfileOpen = EOPNOTSUPP;
        const OutputWriter writer(calls);
        const auto saved = writer.writeByName(
            [&](const std::filesystem::path& path) {
                writeByItsName(path, toBytes("exported"));
                // Nothing in the shared temporary folder, and nothing anybody else may read.
                EXPECT_NE(path.parent_path(), std::filesystem::temp_directory_path()) << staging;
                struct stat status {};
                // A fatal assertion here leaves the callback, not the test, so writeByName would
                // go on and place the file.
                ASSERT_EQ(::stat(path.c_str(), &status), 0) << staging;
                if (unnamed) {
                    // A link count of 0 means that no directory entry leads to the file, although
                    // it was just opened and written through `path`.
                    EXPECT_EQ(status.st_nlink, 0u) << "no name in any folder";
                    EXPECT_EQ(listFolder(folder.path()), std::set<std::string>{"clip.mp4"});
                } else {
                    EXPECT_EQ(path.parent_path(), folder.path());
                    EXPECT_TRUE(path.filename().string().starts_with(".ostrel-")) << path;
                    // Nobody but the owner can open the unfinished file; the usual permissions are
                    // checked once it is placed.
                    EXPECT_EQ(status.st_mode & 0777, 0600u) << path;
                }
            },
            "clip", "mp4", folder.path());
        EXPECT_EQ(saved, folder / "clip (1).mp4") << staging;
        EXPECT_EQ(readFile(saved), toBytes("exported")) << staging;
        EXPECT_EQ(readFile(folder / "clip.mp4"), toBytes("existing")) << staging;
        struct stat status {};
        ASSERT_EQ(::stat(saved.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, newFileMode()) << staging << ": once placed, it has the usual permissions";
        EXPECT_EQ(listFolder(folder.path()), (std::set<std::string>{"clip.mp4", "clip (1).mp4"})) << staging;

        // A writer that fails leaves nothing, and its own error comes out.
        try {
            writer.writeByName(
                [](const std::filesystem::path& path) {
                    // Some bytes are already staged when the callback throws, so there is
                    // something to clean up.
                    writeByItsName(path, toBytes("half"));
                    throw ConversionError::encodingFailed("MP4");
                },
                "clip", "mp4", folder.path());
            // Reached only if writeByName swallows the exception of its callback.
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error, ConversionError::encodingFailed("MP4")) << staging;
        }
        // The same listing as before the failed call: no staging file, and no "clip (2).mp4".
        EXPECT_EQ(listFolder(folder.path()), (std::set<std::string>{"clip.mp4", "clip (1).mp4"})) << staging;
    }
}

TEST(OutputWriterTest, LeftoverExportsOfThisUserGoFromTheTemporaryFolder) {
    TempFolder temporary;
    // removeLeftoverExports takes no folder, so TMPDIR is what points it at this test's folder and
    // away from the shared one.
    const ScopedEnv temporaryFolder("TMPDIR", temporary.path().c_str());
    const std::string uuid = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    // The first three have the prefix, a UUID and a media extension, and go. The others lack the
    // UUID, the extension or the prefix, and must stay.
    for (const std::string& name : std::vector<std::string>{"ostrel-" + uuid + ".mp4", "ostrel-" + uuid + ".wav", "ostrel-" + uuid + ".m4a",
                                   "ostrel-not-a-uuid.mp4", "ostrel-" + uuid, "holiday.mp4"}) {
        writeFile(temporary / name, "x");
    }
    // The prefix and the UUID match here as well, but this is a directory with another extension,
    // and it stays.
    std::filesystem::create_directory(temporary / ("ostrel-" + uuid + ".d"));
    OutputWriter::removeLeftoverExports();
    EXPECT_EQ(listFolder(temporary.path()),
              (std::set<std::string>{"ostrel-not-a-uuid.mp4", "ostrel-" + uuid, "holiday.mp4", "ostrel-" + uuid + ".d"}));
}

TEST(OutputWriterTest, MakeFolderSkipsTakenNamesOfAnyKind) {
    TempFolder parent;
    // A file blocks a folder's name just as a folder does, so 0 and 1 are both taken and 2 is the
    // first free number.
    writeFile(parent / "Pages", "a file, not a folder");
    std::filesystem::create_directory(parent / "Pages (1)");
    // Shows that a folder already there is neither emptied nor used for the new one.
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
    // The empty braces are the extension, so the names run "doc", "doc (1)" and so on up to "doc
    // (9999)".
    for (int i = 0; i <= OutputWriter::maxIndex; ++i) std::filesystem::create_directory(parent / OutputWriter::name("doc", {}, i));
    const OutputWriter writer;
    EXPECT_EQ(messageOf([&] { writer.makeFolder("doc", parent); }), tooMany(parent, "folders"));

    const std::filesystem::path missing = outer / "gone" / "deeper";
    // The literal is split because a hex escape takes in all the hex digits that follow: \x9C run
    // together with "dee" would be read as one number too large for a char.
    EXPECT_EQ(messageOf([&] { writer.makeFolder("doc", missing); }),
              "Can't save in \xE2\x80\x9C"
              "deeper\xE2\x80\x9D: No such file or directory. Choose another folder in Settings.");
    // Two levels were missing, and the failed call made neither.
    EXPECT_FALSE(std::filesystem::exists(outer / "gone"));
}

TEST(OutputWriterTest, DirectoryForEachDestination) {
    TempFolder folder;
    writeFile(folder / "movie.mov", "x");
    EXPECT_EQ(OutputWriter::directory("/home/ann/Desktop/movie.mov", OutputDestination::nextToOriginal()),
              std::filesystem::path("/home/ann/Desktop"));
    EXPECT_EQ(OutputWriter::directory("/home/ann/Desktop/movie.mov", OutputDestination::folder(folder.path())),
              folder.path());
    // A path that names a file gets the same message as a folder that doesn't exist.
    EXPECT_EQ(messageOf([&] { OutputWriter::directory("/a/b.png", OutputDestination::folder(folder / "movie.mov")); }),
              "The folder \xE2\x80\x9C"
              "movie.mov\xE2\x80\x9D is gone. Choose another one in Settings.");
    // The trailing slash makes filename() of this path empty, yet the message still has to say
    // "Exports". A chosen folder that is missing is reported, not created.
    EXPECT_EQ(messageOf([&] { OutputWriter::directory("/a/b.png", OutputDestination::folder(folder / "Exports/")); }),
              "The folder \xE2\x80\x9C"
              "Exports\xE2\x80\x9D is gone. Choose another one in Settings.");
    EXPECT_FALSE(std::filesystem::exists(folder / "Exports"));

    // The default folder is made when missing; one that names a file is not a folder.
    EXPECT_EQ(OutputWriter::directory("/a/b.png", OutputDestination::defaultFolder(folder / "Downloads")),
              folder / "Downloads");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Downloads"));
    EXPECT_EQ(messageOf([&] { OutputWriter::directory("/a/b.png", OutputDestination::defaultFolder(folder / "movie.mov")); }),
              "The folder \xE2\x80\x9C"
              "movie.mov\xE2\x80\x9D is gone. Choose another one in Settings.");
    EXPECT_EQ(messageOf([&] {
                  // A parent of this folder is a file, so making it fails with the system's own
                  // reason, and that reason is shown instead of "is gone".
                  OutputWriter::directory("/a/b.png", OutputDestination::defaultFolder(folder / "movie.mov" / "Downloads"));
              }),
              "Can't save in \xE2\x80\x9C"
              "Downloads\xE2\x80\x9D: Not a directory. Choose another folder in Settings.");
}

TEST(OutputWriterTest, ConcurrentWritersNeverReplaceEachOther) {
    TempFolder folder;
    const OutputWriter writer;
    constexpr int threads = 8, each = 25;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // `t` is copied because the loop goes on changing it while the threads run. The writer and
        // the folder are shared by reference, which holds because they outlive the joins below.
        workers.emplace_back([&writer, &folder, t] {
            for (int k = 0; k < each; ++k) {
                // All 200 writes ask for "page.txt", so the threads race for the same numbers. The
                // texts run from "0-0" to "7-24" and are all different, so a set can count them.
                writer.write(toBytes(std::to_string(t) + "-" + std::to_string(k)), "page", "txt", folder.path());
            }
        });
    }
    for (auto& worker : workers) worker.join();
    std::set<std::string> contents;
    for (const auto& name : listFolder(folder.path())) contents.insert(ostrel::toString(readFile(folder / name)));
    // 200 names show that no write went missing; 200 different texts show that none landed on
    // another's file.
    EXPECT_EQ(listFolder(folder.path()).size(), static_cast<std::size_t>(threads * each));
    EXPECT_EQ(contents.size(), static_cast<std::size_t>(threads * each)) << "every write kept its own file";
}

} // namespace
} // namespace ostrel
