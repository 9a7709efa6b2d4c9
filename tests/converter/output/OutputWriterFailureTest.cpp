// How the output writer fails: the texts the user sees, and that a failure leaves nothing behind.
#include "output/OutputWriter.h"

#include "FaultyCalls.h"
#include "MountedDisk.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace ostrel {
namespace {

using test::FaultyCalls;
using test::listFolder;
using test::readFile;
using test::TempFolder;
using test::writeFile;

// The message names only the last part of the path, so the random location of the temporary folder
// doesn't matter.
std::string cannotWrite(const std::filesystem::path& folder, const std::string& reason) {
    return ConversionError::cannotWrite(folder.filename(), reason).errorDescription();
}

// Turns the outcome into text so that a call that wrongly succeeds shows up as a readable
// mismatch. Exceptions of other types pass through and fail the test.
template <typename F>
std::string messageOf(F&& f) {
    try {
        f();
    } catch (const ConversionError& error) {
        return error.errorDescription();
    }
    return "(no error)";
}

// Must stay larger than the 65,536 bytes allowed in the halfway test, and other tests below derive
// their allowances from this size.
const Bytes picture(200'000, 0x5A);

struct Reason {
    int error;
    std::string reason;
};

// The order matters: a test below picks entries 2 (`ENOSPC`) and 5 (`EIO`) by index. The last two
// rows have no wording of their own and expect the system's text for the error.
const std::vector<Reason> reasons{
    {EACCES, "permission denied"},    {EPERM, "permission denied"},     {ENOSPC, "the disk is full"},
    {EDQUOT, "the disk is full"},     {EROFS, "the disk is read-only"}, {EIO, "Input/output error"},
    {ENAMETOOLONG, "File name too long"},
};

TEST(OutputWriterFailureTest, ReasonsForEachSystemError) {
    for (const Reason& r : reasons) {
        const auto error = OutputWriter::writeError(r.error, "/home/ann/Exports");
        EXPECT_EQ(error, ConversionError::cannotWrite("Exports", r.reason)) << r.error;
    }
}

TEST(OutputWriterFailureTest, CreationRefusedFailsAtTheFirstNameAndLeavesNothing) {
    for (const Reason& r : reasons) {
        TempFolder folder;
        FaultyCalls calls;
        // Both ways of creating a file fail alike, so the outcome doesn't depend on which one the
        // writer tries first.
        calls.tmpfileOpen = r.error;
        calls.createOpen = r.error;
        const OutputWriter writer(calls);
        EXPECT_EQ(messageOf([&] { writer.write(picture, "photo", "png", folder.path()); }),
                  cannotWrite(folder.path(), r.reason));
        // A sum of 1 rules out both a fallback to a named hidden file and an attempt at "photo
        // (1).png". Neither could help against these errors.
        EXPECT_EQ(calls.tmpfileOpens + calls.createOpens, 1) << "no further names are tried after " << r.reason;
        EXPECT_TRUE(listFolder(folder.path()).empty());
    }
}

TEST(OutputWriterFailureTest, AWriteFailingHalfwayLeavesNoPartialFile) {
    for (const bool unnamed : {true, false}) {
        for (const Reason& r : {reasons[2], reasons[5]}) {
            TempFolder folder;
            writeFile(folder / "photo.png", "older");
            FaultyCalls calls;
            // This error says that the file system has no unnamed files, which sends the writer to
            // a hidden named file instead of ending the write.
            if (!unnamed) calls.tmpfileOpen = EOPNOTSUPP;
            calls.writeError = r.error;
            // `FaultyCalls` shortens the write that crosses the allowance, so 65,536 bytes are
            // really stored before the error comes, with 134,464 still to go.
            calls.writeAllowance = 65'536;
            const OutputWriter writer(calls);
            EXPECT_EQ(messageOf([&] { writer.write(picture, "photo", "png", folder.path()); }),
                      cannotWrite(folder.path(), r.reason));
            EXPECT_EQ(listFolder(folder.path()), std::set<std::string>{"photo.png"})
                << (unnamed ? "unnamed" : "hidden") << " staging, " << r.reason;
            // The listing alone would not notice that the older file had been overwritten or cut
            // short.
            EXPECT_EQ(readFile(folder / "photo.png"), toBytes("older"));
        }
    }
}

TEST(OutputWriterFailureTest, ContentMadeInPiecesLeavesNothingWhenItsMakingOrItsWritingFails) {
    for (const bool unnamed : {true, false}) {
        const char* staging = unnamed ? "unnamed" : "hidden";
        TempFolder folder;
        FaultyCalls calls;
        if (!unnamed) calls.tmpfileOpen = EOPNOTSUPP;
        const OutputWriter writer(calls);
        // The maker gives up after its first piece: its own error comes out.
        try {
            writer.write(
                [](const OutputWriter::Sink& sink) {
                    sink(picture);
                    // Thrown after a piece was accepted, so staging has already begun and has to
                    // be undone while this exception passes through unchanged.
                    throw ConversionError::unreadableImage();
                },
                "photo", "png", folder.path());
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error, ConversionError::unreadableImage()) << staging;
        }
        EXPECT_TRUE(listFolder(folder.path()).empty()) << staging;

        // The disk fills while the pieces come: the writer's error reaches the maker, and on.
        calls.writeError = ENOSPC;
        // `written` keeps counting over both halves of the test, so the allowance starts from its
        // present value. The first piece of 200,000 bytes fits and the second fails after 100,000.
        // The writer already exists, so it has to see changes made to `calls` after its
        // construction.
        calls.writeAllowance = calls.written + 300'000;
        int pieces = 0;
        EXPECT_EQ(messageOf([&] {
                      writer.write(
                          [&](const OutputWriter::Sink& sink) {
                              for (; pieces < 10; ++pieces) sink(picture);
                          },
                          "photo", "png", folder.path());
                  }),
                  cannotWrite(folder.path(), "the disk is full"))
            << staging;
        // The counter rises only after `sink` returns, so it stays at 1 when the second piece
        // throws. If the sink kept the error to itself, the count would reach 10.
        EXPECT_EQ(pieces, 1) << "the maker stops at the piece that failed";
        EXPECT_TRUE(listFolder(folder.path()).empty()) << staging;
    }
}

TEST(OutputWriterFailureTest, FileSystemsWithoutUnnamedFilesLinksOrSafeRenames) {
    // The numbers are errno values for the matching `FaultyCalls` fields; 0 lets the call through.
    struct Mode {
        std::string name;
        int tmpfile, link, rename;
    };
    // Each row takes away one more facility, so the writer has to step down to the next way of
    // publishing a file without replacing an existing one. The last row leaves only exclusive
    // creation, where the content is written a second time.
    const std::vector<Mode> modes{
        {"unnamed file and link", 0, 0, 0},
        {"hidden file and link", EOPNOTSUPP, 0, 0},
        {"hidden file and rename without replacing", EOPNOTSUPP, EPERM, 0},
        {"hidden file copied into an exclusively created file", EOPNOTSUPP, EPERM, EINVAL},
    };
    for (const Mode& mode : modes) {
        TempFolder folder;
        writeFile(folder / "photo.png", "older");
        FaultyCalls calls;
        calls.tmpfileOpen = mode.tmpfile;
        calls.linkError = mode.link;
        calls.renameError = mode.rename;
        const OutputWriter writer(calls);
        // "photo.png" is taken, so this write must arrive at number 1 and the next at number 2,
        // whichever way the file is published.
        const auto first = writer.write(picture, "photo", "png", folder.path());
        const auto second = writer.write(toBytes("second"), "photo", "png", folder.path());
        EXPECT_EQ(first, folder / "photo (1).png") << mode.name;
        EXPECT_EQ(second, folder / "photo (2).png") << mode.name;
        EXPECT_EQ(readFile(first), picture) << mode.name;
        EXPECT_EQ(readFile(second), toBytes("second")) << mode.name;
        EXPECT_EQ(readFile(folder / "photo.png"), toBytes("older")) << mode.name;
        // The three are the older file and the two new ones; a leftover staging file would make
        // four.
        EXPECT_EQ(listFolder(folder.path()).size(), 3u) << mode.name << ": no hidden file is left";
    }
}

TEST(OutputWriterFailureTest, AnErrorTheDiskReportsLateLeavesNoFile) {
    struct Mode {
        std::string name;
        int tmpfile, link, rename, syncAllowance;
    };
    // The allowance selects which sync fails. With 0 it is the first one, on the staged file. With
    // 1 the hidden file's sync passes and the second one, on the copy under the final name, fails,
    // so that a visible file has to be taken back.
    const std::vector<Mode> modes{
        {"unnamed file", 0, 0, 0, 0},
        {"hidden file", EOPNOTSUPP, 0, 0, 0},
        {"hidden file copied into an exclusively created file", EOPNOTSUPP, EPERM, EINVAL, 1},
    };
    for (const Mode& mode : modes) {
        TempFolder folder;
        writeFile(folder / "photo.png", "older");
        FaultyCalls calls;
        calls.tmpfileOpen = mode.tmpfile;
        calls.linkError = mode.link;
        calls.renameError = mode.rename;
        calls.syncError = EIO;
        calls.syncAllowance = mode.syncAllowance;
        const OutputWriter writer(calls);
        EXPECT_EQ(messageOf([&] { writer.write(picture, "photo", "png", folder.path()); }),
                  cannotWrite(folder.path(), "Input/output error"))
            << mode.name;
        // Only the older file may remain: data whose sync failed must not be left under a name
        // that looks finished.
        EXPECT_EQ(listFolder(folder.path()), std::set<std::string>{"photo.png"}) << mode.name;
        EXPECT_EQ(readFile(folder / "photo.png"), toBytes("older")) << mode.name;
    }
}

TEST(OutputWriterFailureTest, ACopyFailingInItsFinalPlaceIsRemoved) {
    TempFolder folder;
    FaultyCalls calls;
    calls.tmpfileOpen = EOPNOTSUPP;
    calls.linkError = EPERM;
    calls.renameError = EINVAL;
    calls.writeError = ENOSPC;
    // The allowance is 201,000 bytes: the hidden copy uses 200,000, and the final file gets 1,000
    // before the error. At that moment two files exist, one of them incomplete under its final
    // name.
    calls.writeAllowance = static_cast<long>(picture.size()) + 1000;  // the hidden copy fits, the final one not
    const OutputWriter writer(calls);
    EXPECT_EQ(messageOf([&] { writer.write(picture, "photo", "png", folder.path()); }),
              cannotWrite(folder.path(), "the disk is full"));
    // An empty folder proves that both the hidden source and the partial copy were removed.
    EXPECT_TRUE(listFolder(folder.path()).empty());
}

TEST(OutputWriterFailureTest, HiddenFilesThatEarlierRunsLeftBehindAreRemovedButNotThoseBeingWritten) {
    TempFolder folder;
    // The two names differ in one digit, so only the lock tells them apart. The third file below
    // shares the prefix and suffix but has no identifier between them, and must be left alone.
    const std::string abandoned = ".ostrel-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0.part";
    const std::string busy = ".ostrel-1F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0.part";
    writeFile(folder / abandoned, "left by a run that ended");
    writeFile(folder / busy, "being written");
    writeFile(folder / ".ostrel-notes.part", "not ours");
    // Another writer holds its file while it writes.
    const int held = ::open((folder / busy).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A `flock` lock belongs to the open file description, so it conflicts with another `open` of
    // the same file even within this process. It lasts until `held` is closed, which is why the
    // descriptor stays open across the write.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    FaultyCalls calls;
    calls.tmpfileOpen = EOPNOTSUPP;  // hidden files are staged here
    EXPECT_EQ(OutputWriter(calls).write(picture, "photo", "png", folder.path()), folder / "photo.png");
    ::close(held);
    // The unlocked file is gone and so is the writer's own hidden file, while the locked one
    // survives.
    EXPECT_EQ(listFolder(folder.path()), (std::set<std::string>{"photo.png", busy, ".ostrel-notes.part"}));
}

TEST(OutputWriterFailureTest, CheckWritable) {
    TempFolder folder;
    // Uses the real system calls, to show that an ordinary folder passes before the faults are
    // tried.
    EXPECT_NO_THROW(OutputWriter().checkWritable(folder.path()));
    FaultyCalls calls;
    calls.accessError = EACCES;
    EXPECT_EQ(messageOf([&] { OutputWriter(calls).checkWritable(folder.path()); }),
              cannotWrite(folder.path(), "permission denied"));
    // No fault is set here: a folder that doesn't exist is reported with the same text as a
    // refused permission.
    EXPECT_EQ(messageOf([&] { OutputWriter().checkWritable(folder / "missing"); }),
              ConversionError::cannotWrite("missing", "permission denied").errorDescription());
    calls.accessError = EROFS;
    EXPECT_EQ(messageOf([&] { OutputWriter(calls).checkWritable(folder.path()); }),
              cannotWrite(folder.path(), "the disk is read-only"));
}

// Runs `body` as a user without the right to write into a folder that root owns, and returns what it
// printed. As root that is the user nobody in a child process; otherwise the folder is made read-only.
std::string asUserWithoutWriteAccess(const std::filesystem::path& folder, const std::function<std::string()>& body) {
    // Permission bits don't hold root back, so changing the mode is enough only for an ordinary
    // user. In that case `body` runs in this process.
    if (::geteuid() != 0) {
        std::filesystem::permissions(folder, std::filesystem::perms(0555));
        return body();
    }
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    // The other user must be able to pass through the parent to reach the folder at all. Otherwise
    // the refusal would come from the parent and prove nothing about the folder.
    std::filesystem::permissions(folder.parent_path(), std::filesystem::perms(0755), std::filesystem::perm_options::add);
    // The child has its own copy of memory, so its result can come back only through the pipe. For
    // the same reason `body` returns text instead of using test assertions, whose failures would
    // be lost with the child.
    int pipeFDs[2];
    if (::pipe(pipeFDs) != 0) return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFDs[0]);
        // Stays in place if a step below fails, so a child that is still root never runs `body`.
        // The child leaves through `_exit`, which keeps it from going on with the remaining tests
        // or flushing output buffers inherited from the parent.
        std::string result = "(could not drop privileges)";
        // Groups go first and the user last: once the user ID is changed, the process no longer
        // has the right to change its groups.
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) result = body();
        (void)!::write(pipeFDs[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipeFDs[1]);
    std::string result;
    char buffer[512];
    // The loop ends when the last write end is closed, so the parent has to close its own copy
    // first or it would wait forever. Reading comes before `waitpid` because a child blocked on a
    // full pipe would never exit.
    for (ssize_t n; (n = ::read(pipeFDs[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFDs[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return result;
}

TEST(OutputWriterFailureTest, AFolderWithoutWritePermission) {
    TempFolder outer;
    // A folder inside the temporary one, so the outer folder stays writable and the locked one can
    // still be removed afterwards.
    const auto folder = outer / "Locked";
    std::filesystem::create_directory(folder);
    const std::string expected = cannotWrite(folder, "permission denied");
    // The three outcomes are joined into one string because that is all that crosses the process
    // boundary. A "(no error)" in the text shows which of the calls got through.
    const std::string got = asUserWithoutWriteAccess(folder, [&folder] {
        const OutputWriter writer;
        return messageOf([&] { writer.write(toBytes("x"), "photo", "png", folder); }) + "|" +
               messageOf([&] { writer.makeFolder("Pages", folder); }) + "|" +
               messageOf([&] { writer.checkWritable(folder); });
    });
    EXPECT_EQ(got, expected + "|" + expected + "|" + expected);
    EXPECT_TRUE(listFolder(folder).empty());
}

TEST(OutputWriterFailureTest, AFullDiskLeavesNoPartialFile) {
    TempFolder outer;
    const auto folder = outer / "Small";
    std::filesystem::create_directory(folder);
    const test::MountedDisk disk(folder, "64k");
    // Mounting needs rights that many environments don't give, so the test is skipped there
    // instead of failing.
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";

    // 1,048,576 bytes, sixteen times the 64 KB of the disk, so the write can't succeed whatever
    // the file system uses for itself.
    const Bytes large(1 << 20, 0x42);
    const OutputWriter writer;
    EXPECT_EQ(messageOf([&] { writer.write(large, "photo", "png", folder); }), cannotWrite(folder, "the disk is full"));
    EXPECT_TRUE(listFolder(folder).empty());

    // The same for a writer that opens the file by name and says only that it failed.
    EXPECT_EQ(messageOf([&] {
                  writer.writeByName(
                      [&large](const std::filesystem::path& path) {
                          std::FILE* file = std::fopen(path.c_str(), "wb");
                          // `fwrite` may leave data in its buffer, so a full disk can show up only
                          // when `fclose` flushes it. Both results count, and `fclose` is tested
                          // before `written` so that the file is closed even after a short write.
                          const bool written = file && std::fwrite(large.data(), 1, large.size(), file) == large.size();
                          if (file && std::fclose(file) == 0 && written) return;
                          // This error says nothing about the disk. The expected message below
                          // shows that the writer has to find the real cause itself and report
                          // that in its place.
                          throw ConversionError::encodingFailed("MP4");
                      },
                      "clip", "mp4", folder);
              }),
              cannotWrite(folder, "the disk is full"));
    EXPECT_TRUE(listFolder(folder).empty());

    // The space is free again: a small file fits and takes the plain name.
    EXPECT_EQ(writer.write(toBytes("small"), "photo", "png", folder), folder / "photo.png");
}

TEST(OutputWriterFailureTest, AReadOnlyDiskIsToldApartFromAMissingPermission) {
    TempFolder outer;
    const auto folder = outer / "Archive";
    std::filesystem::create_directory(folder);
    // A read-only mount refuses writes even to root, so no change of user is needed here.
    const test::MountedDisk disk(folder, "64k", test::MountedDisk::Access::readOnly);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a read-only file system here";

    const OutputWriter writer;
    const std::string expected = cannotWrite(folder, "the disk is read-only");
    EXPECT_EQ(messageOf([&] { writer.checkWritable(folder); }), expected);
    EXPECT_EQ(messageOf([&] { writer.write(picture, "photo", "png", folder); }), expected);
    EXPECT_EQ(messageOf([&] { writer.makeFolder("Pages", folder); }), expected);
    // The callback does nothing and reports no failure, so the error has to come from the writer's
    // own dealings with the folder.
    EXPECT_EQ(messageOf([&] { writer.writeByName([](const std::filesystem::path&) {}, "clip", "mp4", folder); }),
              expected);
}

} // namespace
} // namespace ostrel
