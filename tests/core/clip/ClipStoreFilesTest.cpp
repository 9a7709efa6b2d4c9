// The store's files on disk: who may read them, a blob folder removed under a running store, and
// blob files that have gone missing.
#include "ClipStoreFixture.h"

#include <sys/stat.h>

#include <fstream>

namespace ostrel {
namespace {

class ClipStoreFilesTest : public ClipStoreTest {
protected:
    // The mask drops the file type that st_mode also carries, so a result compares directly with
    // 0600 or 0700. If stat fails, the zeroed struct gives mode 0 and the caller's comparison
    // fails too.
    static mode_t modeOf(const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    }

    // One item with two representations: the text at items[0][0] and, at items[0][1], a png one
    // byte over inlineLimit, which is enough to send it to a file in the blob folder.
    ClipSnapshot withBlob(std::string_view plain, std::uint8_t fill = 0x11) {
        return ClipSnapshot{{{rep(PasteboardType::plainText, plain), rep(PasteboardType::png, bytes(ClipStore::inlineLimit + 1, fill))}}};
    }
};

TEST_F(ClipStoreFilesTest, EveryFileAndFolderIsPrivateToItsOwnerWhateverTheUmask) {
    // Under 022 a file created with mode 0666 comes out as 0644, so the 0600 expected below has to
    // be the store's own doing. The umask belongs to the whole process, hence the restore after
    // the insert.
    const mode_t previous = ::umask(022);
    store.reset();
    std::filesystem::remove_all(dir / "history.sqlite");
    store = std::make_unique<ClipStore>(dir.path());
    insert(withBlob("one"));
    ::umask(previous);

    EXPECT_EQ(modeOf(dir / "history.sqlite"), 0600u);
    EXPECT_EQ(modeOf(dir / "history.sqlite-wal"), 0600u);
    EXPECT_EQ(modeOf(dir / "history.sqlite-shm"), 0600u);
    EXPECT_EQ(modeOf(dir / "blobs"), 0700u);
    for (const auto& name : blobFiles()) EXPECT_EQ(modeOf(dir / "blobs" / name), 0600u) << name;
}

TEST_F(ClipStoreFilesTest, AHistoryAnOlderBuildLeftReadableIsMadePrivateWithItsContent) {
    const ClipID id = insertText("kept");
    store.reset();
    for (const char* name : {"history.sqlite", "history.sqlite-wal", "history.sqlite-shm"}) {
        // SQLite normally deletes the -wal and -shm files when the last connection closes, so they
        // may be absent here.
        if (std::filesystem::exists(dir / name)) ::chmod((dir / name).c_str(), 0644);
    }
    reopen();
    EXPECT_EQ(modeOf(dir / "history.sqlite"), 0600u);
    EXPECT_EQ(store->items("", ClipFilter::all, 10).front().id, id);
}

TEST_F(ClipStoreFilesTest, ABlobFolderRemovedWhileRunningIsMadeAgainAtTheNextWrite) {
    insert(withBlob("before"));
    std::filesystem::remove_all(dir / "blobs");
    const ClipID after = insert(withBlob("after", 0x22));
    ASSERT_TRUE(std::filesystem::is_directory(dir / "blobs"));
    EXPECT_EQ(modeOf(dir / "blobs"), 0700u);
    // The first entry's file went with the folder, so the one file left is the new entry's.
    EXPECT_EQ(blobFiles().size(), 1u);
    const auto snapshot = store->completeSnapshot(after);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->items[0][1].data, bytes(ClipStore::inlineLimit + 1, 0x22));
}

TEST_F(ClipStoreFilesTest, AnEntryWhoseBlobFileIsGoneIsNoLongerComplete) {
    const ClipID small = insertText("inline only");
    const ClipID large = insert(withBlob("with a blob"));
    for (const auto& name : blobFiles()) std::filesystem::remove(dir / "blobs" / name);

    // The preview reads what is left; putting it back on the clipboard needs it whole.
    const ClipSnapshot partial = store->snapshot(large);
    ASSERT_EQ(partial.items.size(), 1u);
    EXPECT_EQ(partial.items[0][0].data, toBytes("with a blob"));
    EXPECT_TRUE(partial.items[0][1].data.empty());
    EXPECT_FALSE(store->completeSnapshot(large));
    ASSERT_TRUE(store->completeSnapshot(small));
    EXPECT_EQ(store->completeSnapshot(small)->items[0][0].data, toBytes("inline only"));

    // An empty blob file is content, not a missing one.
    const ClipID emptied = insert(withBlob("emptied", 0x33));
    // The table still names the large entry's file removed above, and ofstream would create it
    // again, so files that do not exist are passed over.
    for (const auto& name : referencedFiles()) {
        if (std::filesystem::exists(dir / "blobs" / name)) std::ofstream(dir / "blobs" / name, std::ios::trunc);
    }
    EXPECT_TRUE(store->completeSnapshot(emptied));
}

} // namespace
} // namespace ostrel
