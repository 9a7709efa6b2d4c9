/*
 * Checks a folder that is filled under a hidden name and appears under its real name once it is
 * published. Its life runs from construction through writes to one end: publish, discard or
 * destruction, and after a publish or discard further use throws CancellationError. Making a new
 * one also clears away hidden folders whose process has ended, which the last test shows with
 * child processes. The place around the folder is listed at every stage, so anything left behind
 * shows up.
 */
#include "output/StagedFolder.h"

#include "FaultyCalls.h"
#include "ForkedChild.h"
#include "TempFolder.h"
#include "output/OutputWriter.h"
#include "vocabulary/CancellationError.h"

#include <gtest/gtest.h>

#include <thread>

namespace ostrel {
namespace {

using test::listFolder;
using test::readFile;
using test::TempFolder;
using test::writeFile;

// The one hidden folder in `folder`, or an empty path.
std::filesystem::path hiddenFolderIn(const std::filesystem::path& folder) {
    for (const std::string& name : listFolder(folder)) {
        if (OutputWriter::isHiddenStagingName(name)) return folder / name;
    }
    return {};
}

TEST(StagedFolderTest, ItsFilesShowOnlyOnceItIsPublishedUnderTheFirstFreeName) {
    // 0 injects no error. EINVAL stands for a file system whose rename doesn't know the flag
    // against replacing, and publishing must give the same result without it.
    for (const int renameError : {0, EINVAL}) {
        SCOPED_TRACE(renameError ? "without a rename that refuses to replace" : "renamed");
        TempFolder place;
        std::filesystem::create_directory(place / "report");
        writeFile(place / "report (1)", "a file of that name");
        test::FaultyCalls calls;
        calls.renameError = renameError;
        StagedFolder staged(place.path(), calls);
        EXPECT_EQ(staged.write(toBytes("page one"), OutputName("report", " 01"), "png"), "report 01.png");
        EXPECT_EQ(staged.write(toBytes("page two"), OutputName("report", " 02"), "png"), "report 02.png");
        EXPECT_EQ(listFolder(place.path()), (std::set<std::string>{"report", "report (1)", staged.hiddenPath().filename()}))
            << "nothing shows under a name before it is published";
        const auto published = staged.publish("report");
        EXPECT_EQ(published, place / "report (2)");
        EXPECT_EQ(listFolder(published), (std::set<std::string>{"report 01.png", "report 02.png"}));
        EXPECT_EQ(readFile(published / "report 02.png"), toBytes("page two"));
        EXPECT_EQ(listFolder(place.path()), (std::set<std::string>{"report", "report (1)", "report (2)"}));
        EXPECT_TRUE(listFolder(place / "report").empty()) << "the folder that was there is untouched";
        // Once published, the folder is closed to further files, just as after a discard.
        EXPECT_THROW(staged.write(toBytes("late"), "late", "png"), CancellationError);
    }
}

TEST(StagedFolderTest, DiscardedOrDroppedItLeavesNothingAndTakesNoMoreFiles) {
    TempFolder place;
    {
        // The inner scope ends this object's life without a publish, so its destructor has to
        // remove the hidden folder and the page in it.
        StagedFolder dropped(place.path());
        dropped.write(toBytes("page"), "page", "png");
    }
    EXPECT_TRUE(listFolder(place.path()).empty()) << "destroyed before it was published";

    StagedFolder staged(place.path());
    staged.write(toBytes("page"), "page", "png");
    // As a cancellation does it, from another thread.
    std::thread([&] { staged.discard(); }).join();
    EXPECT_TRUE(listFolder(place.path()).empty());
    EXPECT_THROW(staged.write(toBytes("page"), "again", "png"), CancellationError);
    // Publishing after a discard must throw and not bring an empty "report" into being, as the
    // listing below confirms.
    EXPECT_THROW(staged.publish("report"), CancellationError);
    EXPECT_TRUE(listFolder(place.path()).empty());
}

TEST(StagedFolderTest, OneThatAProcessLeftBehindGoesWhenTheNextIsMadeButNotOneInUse) {
    TempFolder place;
    const auto pagesWrittenThenStopped = [&] {
        return test::ForkedChild([&] {
            // Made and written, never published nor discarded: the process is killed while it lives.
            auto* staged = new StagedFolder(place.path());
            staged->write(toBytes("page"), "page", "png");
            return char{1};
        });
    };
    auto ended = pagesWrittenThenStopped();
    ASSERT_TRUE(ended.ready());
    // Looked up while just one child has run, so the hidden folder found is surely the abandoned
    // one.
    const std::filesystem::path abandoned = hiddenFolderIn(place.path());
    ASSERT_FALSE(abandoned.empty());
    // A killed process runs no destructors, so its folder stays on disk.
    ended.kill();
    auto running = pagesWrittenThenStopped();
    ASSERT_TRUE(running.ready());
    std::set<std::string> inUse = listFolder(place.path());
    // The second child made a StagedFolder too and may already have cleared the abandoned one.
    // Erasing a name that isn't in the set does nothing, so one entry remains either way.
    inUse.erase(abandoned.filename());
    ASSERT_EQ(inUse.size(), 1u);

    // The constructor does the clearing; nothing is written or published here.
    StagedFolder next(place.path());
    EXPECT_FALSE(std::filesystem::exists(abandoned)) << "its process has ended";
    EXPECT_TRUE(std::filesystem::exists(place / *inUse.begin())) << "its process still writes";
    EXPECT_EQ(listFolder(place / *inUse.begin()), std::set<std::string>{"page.png"});
}

} // namespace
} // namespace ostrel
