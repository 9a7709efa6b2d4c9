// LibreOffice's part, played by a stand-in program: what it leaves counts only when it says it
// succeeded, and what it leaves in its work folder goes with the folder.
#include "document/OfficeConverter.h"

#include "base/ScopedEnv.h"
#include "TempFolder.h"
#include "WordPackages.h"
#include "vocabulary/ConversionError.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace ostrel {
namespace {

// A stand-in for soffice, saved as `name`, that does what `prelude` says, leaves a Word document where
// it is asked to, then ends as `ending` says ("exit 0", "exit 1", "kill -9 $$").
std::filesystem::path standIn(const test::TempFolder& folder, const std::string& name, const std::string& ending,
                              const std::string& prelude = "") {
    test::WordParts parts;
    parts.body = test::paragraphXML("left behind");
    test::writeFile(folder / "left-behind.docx", test::wordPackage(parts));
    const std::filesystem::path program = folder / name;
    // The prelude runs before the document is left and the ending after it, so a failing ending
    // still leaves a readable result. The loop shifts through the arguments until it meets
    // --outdir, takes the next one as the folder and copies to document.docx there, whatever the
    // input is called.
    test::writeFile(program, "#!/bin/sh\n" + prelude +
                             "while [ $# -gt 0 ]; do\n"
                             "  if [ \"$1\" = --outdir ]; then mkdir -p \"$2\" && cp '" +
                                 (folder / "left-behind.docx").string() + "' \"$2/document.docx\"; fi\n"
                             "  shift\n"
                             "done\n" +
                                 ending + "\n");
    ::chmod(program.c_str(), 0755);
    return program;
}

TEST(OfficeConverterTest, ADocumentLeftBehindCountsOnlyWhenLibreOfficeSucceeded) {
    test::TempFolder folder;
    const std::filesystem::path memo = folder / "memo.rtf";
    test::writeFile(memo, "{\\rtf1\\ansi Hello}");

    const Document read = OfficeConverter(standIn(folder, "succeeds", "exit 0")).read(memo, "rtf", {});
    ASSERT_TRUE(read.text);
    EXPECT_EQ(read.text->toPlainText().toStdString(), "left behind");

    const std::pair<const char*, const char*> failures[] = {
        {"fails", "exit 1"}, {"fails-otherwise", "exit 77"}, {"is-killed", "kill -9 $$"}};
    for (const auto& [name, ending] : failures) {
        EXPECT_THROW(OfficeConverter(standIn(folder, name, ending)).read(memo, "rtf", {}), ConversionError) << name;
    }
}

TEST(OfficeConverterTest, LibreOfficeKeepsItsTemporaryFilesInAWorkFolderThatNothingRemovesWhileInUse) {
    test::TempFolder folder;
    // Kept apart from `folder`, which holds the script and the signal files, so that the listing
    // at the end shows only what the conversion left.
    test::TempFolder temporary;
    const ScopedEnv temporaryFolder("TMPDIR", temporary.path().c_str());
    const std::filesystem::path memo = folder / "memo.rtf";
    test::writeFile(memo, "{\\rtf1\\ansi Hello}");
    // It makes a temporary folder as LibreOffice does, says where, goes on once the test says so, and
    // fails when its temporary folder has gone meanwhile.
    const std::string told = (folder / "tmpdir").string();
    const std::string go = (folder / "go").string();
    // The echo goes to a .part file that is then renamed, so `told` never appears half written.
    // The wait is 6000 sleeps of 0.01 seconds, at least a minute: longer than the 30 seconds the
    // test waits for `told`, yet finite, so the program ends even if `go` never comes.
    const auto program = standIn(folder, "waits", "exit 0",
                                 "mkdir \"$TMPDIR/lu1234.tmp\"\n"
                                 "echo \"$TMPDIR\" > '" + told + ".part' && mv '" + told + ".part' '" + told + "'\n"
                                 "i=0; while [ ! -e '" + go + "' ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done\n"
                                 "[ -d \"$TMPDIR/lu1234.tmp\" ] || exit 1\n");
    std::optional<Document> read;
    std::thread converting([&] {
        // An exception that left the thread's function would end the whole test program, so it is
        // recorded as a failure instead.
        try {
            read = OfficeConverter(program).read(memo, "rtf", {});
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(told) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    OfficeConverter::removeLeftoverWorkFolders();
    test::writeFile(go, "");
    // Joined before the first ASSERT, which may return early: destroying a thread not yet joined
    // ends the program. Only after the join may this thread look at `read`.
    converting.join();

    ASSERT_TRUE(read && read->text) << "its work folder stayed while it worked";
    EXPECT_EQ(read->text->toPlainText().toStdString(), "left behind");
    std::string saidFolder = toString(test::readFile(told));
    if (saidFolder.ends_with('\n')) saidFolder.pop_back();
    const std::filesystem::path work = saidFolder;
    EXPECT_EQ(work.parent_path(), temporary.path());
    EXPECT_TRUE(work.filename().string().starts_with("ostrel-office-")) << work;
    EXPECT_TRUE(test::listFolder(temporary.path()).empty()) << "its temporary files went with its work folder";
}

// Each folder entry but the first lacks one condition for removal: it is locked, its name has the
// wrong length or prefix, or it is a link or a plain file. The link and the file have six
// characters after the prefix, as a1B2c3 does, so their names alone would not spare them.
TEST(OfficeConverterTest, OnlyTheWorkFoldersNoConversionHoldsAreRemovedAsLeftovers) {
    test::TempFolder temporary;
    test::TempFolder elsewhere;
    const ScopedEnv temporaryFolder("TMPDIR", temporary.path().c_str());
    const auto folderWithContent = [](const std::filesystem::path& path) {
        std::filesystem::create_directories(path / "profile");
        test::writeFile(path / "profile" / "registrymodifications.xcu", "x");
        test::writeFile(path / "document.rtf", "x");
    };
    folderWithContent(temporary / "ostrel-office-a1B2c3");      // a killed conversion's
    folderWithContent(temporary / "ostrel-office-InUse1");      // a conversion's under way
    folderWithContent(temporary / "ostrel-office-toolong1");    // not a name of ours
    folderWithContent(temporary / "other-office-a1B2c3");
    folderWithContent(elsewhere / "target");
    std::filesystem::create_directory_symlink(elsewhere / "target", temporary / "ostrel-office-linked");
    test::writeFile(temporary / "ostrel-office-file01", "a file");
    // A flock belongs to the open descriptor, not to the process, so this one also stands against
    // a second open of the folder from this same test.
    const int held = ::open((temporary / "ostrel-office-InUse1").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    OfficeConverter::removeLeftoverWorkFolders();
    ::close(held);
    EXPECT_EQ(test::listFolder(temporary.path()),
              (std::set<std::string>{"ostrel-office-InUse1", "ostrel-office-toolong1", "other-office-a1B2c3",
                                     "ostrel-office-linked", "ostrel-office-file01"}));
    // Looks inside the folder, since one that was emptied but left standing would pass the listing
    // above.
    EXPECT_TRUE(std::filesystem::exists(temporary / "ostrel-office-InUse1" / "profile" / "registrymodifications.xcu"));
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "target" / "document.rtf")) << "a link is not followed";
}

} // namespace
} // namespace ostrel
