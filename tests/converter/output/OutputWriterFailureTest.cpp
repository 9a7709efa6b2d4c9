// How the output writer fails: the texts the user sees, and that a failure leaves nothing behind.
#include "output/OutputWriter.h"

#include "FaultyCalls.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace ostrel {
namespace {

using test::FaultyCalls;
using test::listFolder;
using test::readFile;
using test::TempFolder;
using test::writeFile;

std::string cannotWrite(const std::filesystem::path& folder, const std::string& reason) {
    return ConversionError::cannotWrite(folder.filename(), reason).errorDescription();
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

const Bytes picture(200'000, 0x5A);

struct Reason {
    int error;
    std::string reason;
};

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
        calls.tmpfileOpen = r.error;
        calls.createOpen = r.error;
        const OutputWriter writer(calls);
        EXPECT_EQ(messageOf([&] { writer.write(picture, "photo", "png", folder.path()); }),
                  cannotWrite(folder.path(), r.reason));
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
            if (!unnamed) calls.tmpfileOpen = EOPNOTSUPP;
            calls.writeError = r.error;
            calls.writeAllowance = 65'536;
            const OutputWriter writer(calls);
            EXPECT_EQ(messageOf([&] { writer.write(picture, "photo", "png", folder.path()); }),
                      cannotWrite(folder.path(), r.reason));
            EXPECT_EQ(listFolder(folder.path()), std::set<std::string>{"photo.png"})
                << (unnamed ? "unnamed" : "hidden") << " staging, " << r.reason;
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
        EXPECT_EQ(pieces, 1) << "the maker stops at the piece that failed";
        EXPECT_TRUE(listFolder(folder.path()).empty()) << staging;
    }
}

TEST(OutputWriterFailureTest, FileSystemsWithoutUnnamedFilesLinksOrSafeRenames) {
    struct Mode {
        std::string name;
        int tmpfile, link, rename;
    };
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
        const auto first = writer.write(picture, "photo", "png", folder.path());
        const auto second = writer.write(toBytes("second"), "photo", "png", folder.path());
        EXPECT_EQ(first, folder / "photo (1).png") << mode.name;
        EXPECT_EQ(second, folder / "photo (2).png") << mode.name;
        EXPECT_EQ(readFile(first), picture) << mode.name;
        EXPECT_EQ(readFile(second), toBytes("second")) << mode.name;
        EXPECT_EQ(readFile(folder / "photo.png"), toBytes("older")) << mode.name;
        EXPECT_EQ(listFolder(folder.path()).size(), 3u) << mode.name << ": no hidden file is left";
    }
}

TEST(OutputWriterFailureTest, AnErrorTheDiskReportsLateLeavesNoFile) {
    struct Mode {
        std::string name;
        int tmpfile, link, rename, syncAllowance;
    };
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
    calls.writeAllowance = static_cast<long>(picture.size()) + 1000;  // the hidden copy fits, the final one not
    const OutputWriter writer(calls);
    EXPECT_EQ(messageOf([&] { writer.write(picture, "photo", "png", folder.path()); }),
              cannotWrite(folder.path(), "the disk is full"));
    EXPECT_TRUE(listFolder(folder.path()).empty());
}

TEST(OutputWriterFailureTest, MoveFailuresRemoveTheTemporaryFileAndLeaveNothing) {
    struct Case {
        std::string name;
        std::function<void(FaultyCalls&)> fault;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"rename refused", [](FaultyCalls& c) { c.renameError = EACCES; }, "permission denied"},
        {"read-only", [](FaultyCalls& c) { c.renameError = EROFS; }, "the disk is read-only"},
        {"disk full while copying across file systems",
         [](FaultyCalls& c) {
             c.renameError = EXDEV;
             c.writeError = ENOSPC;
             c.writeAllowance = 10'000;
         },
         "the disk is full"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        std::filesystem::create_directory(folder / "out");
        const auto temporary = folder / "export.tmp";
        writeFile(temporary, picture);
        FaultyCalls calls;
        c.fault(calls);
        EXPECT_EQ(messageOf([&] { OutputWriter(calls).move(temporary, "clip", "mp4", folder / "out"); }),
                  cannotWrite(folder / "out", c.reason))
            << c.name;
        EXPECT_FALSE(std::filesystem::exists(temporary)) << c.name;
        EXPECT_TRUE(listFolder(folder / "out").empty()) << c.name;
    }
}

TEST(OutputWriterFailureTest, MoveCopiesWhenRenamingCannotCrossFileSystems) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "out");
    writeFile(folder / "out" / "clip.mp4", "older");
    writeFile(folder / "export.tmp", picture);
    for (const int renameError : {EXDEV, EINVAL}) {
        FaultyCalls calls;
        calls.renameError = renameError;
        calls.linkError = renameError == EINVAL ? EXDEV : 0;  // no safe rename, and another device
        writeFile(folder / "export.tmp", picture);
        const auto moved = OutputWriter(calls).move(folder / "export.tmp", "clip", "mp4", folder / "out");
        EXPECT_EQ(readFile(moved), picture);
        EXPECT_FALSE(std::filesystem::exists(folder / "export.tmp"));
    }
    EXPECT_EQ(listFolder(folder / "out"), (std::set<std::string>{"clip.mp4", "clip (1).mp4", "clip (2).mp4"}));
    EXPECT_EQ(readFile(folder / "out" / "clip.mp4"), toBytes("older"));
}

TEST(OutputWriterFailureTest, CheckWritable) {
    TempFolder folder;
    EXPECT_NO_THROW(OutputWriter().checkWritable(folder.path()));
    FaultyCalls calls;
    calls.accessError = EACCES;
    EXPECT_EQ(messageOf([&] { OutputWriter(calls).checkWritable(folder.path()); }),
              cannotWrite(folder.path(), "permission denied"));
    EXPECT_EQ(messageOf([&] { OutputWriter().checkWritable(folder / "missing"); }),
              ConversionError::cannotWrite("missing", "permission denied").errorDescription());
}

// Runs `body` as a user without the right to write into a folder that root owns, and returns what it
// printed. As root that is the user nobody in a child process; otherwise the folder is made read-only.
std::string asUserWithoutWriteAccess(const std::filesystem::path& folder, const std::function<std::string()>& body) {
    if (::geteuid() != 0) {
        std::filesystem::permissions(folder, std::filesystem::perms(0555));
        return body();
    }
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    std::filesystem::permissions(folder.parent_path(), std::filesystem::perms(0755), std::filesystem::perm_options::add);
    int pipeFDs[2];
    if (::pipe(pipeFDs) != 0) return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFDs[0]);
        std::string result = "(could not drop privileges)";
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) result = body();
        (void)!::write(pipeFDs[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipeFDs[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFDs[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFDs[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return result;
}

TEST(OutputWriterFailureTest, AFolderWithoutWritePermission) {
    TempFolder outer;
    const auto folder = outer / "Locked";
    std::filesystem::create_directory(folder);
    const std::string expected = cannotWrite(folder, "permission denied");
    const std::string got = asUserWithoutWriteAccess(folder, [&folder] {
        const OutputWriter writer;
        return messageOf([&] { writer.write(toBytes("x"), "photo", "png", folder); }) + "|" +
               messageOf([&] { writer.makeFolder("Pages", folder); }) + "|" +
               messageOf([&] { writer.checkWritable(folder); });
    });
    EXPECT_EQ(got, expected + "|" + expected + "|" + expected);
    EXPECT_TRUE(listFolder(folder).empty());
}

// A 64 KiB memory file system mounted for this test alone, in a mount namespace of its own.
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& at) : at_(at) {
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0) return;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
        mounted_ = ::mount("ostrel-test", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

TEST(OutputWriterFailureTest, AFullDiskLeavesNoPartialFile) {
    TempFolder outer;
    const auto folder = outer / "Small";
    std::filesystem::create_directory(folder);
    SmallDisk disk(folder);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";

    const Bytes large(1 << 20, 0x42);
    const OutputWriter writer;
    EXPECT_EQ(messageOf([&] { writer.write(large, "photo", "png", folder); }), cannotWrite(folder, "the disk is full"));
    EXPECT_TRUE(listFolder(folder).empty());

    // The same for a finished export that has to be copied over from the temporary folder.
    const auto temporary = outer / "export.tmp";
    writeFile(temporary, large);
    EXPECT_EQ(messageOf([&] { writer.move(temporary, "clip", "mp4", folder); }), cannotWrite(folder, "the disk is full"));
    EXPECT_TRUE(listFolder(folder).empty());
    EXPECT_FALSE(std::filesystem::exists(temporary));

    // The space is free again: a small file fits and takes the plain name.
    EXPECT_EQ(writer.write(toBytes("small"), "photo", "png", folder), folder / "photo.png");
}

} // namespace
} // namespace ostrel
