// Failures injected the way they happen to a running program: another connection holding the write
// lock, a statement that aborts, a blob file that cannot be written.
#include "ClipStoreFixture.h"

#include "clip/SQLiteError.h"

#include <system_error>

namespace ostrel {
namespace {

class ClipStoreFailureTest : public ClipStoreTest {
protected:
    // Replaces the store by one whose blob writes fail from the n-th one on (counting from 1).
    void failBlobWritesFrom(int n) {
        store.reset();
        store = std::make_unique<ClipStore>(dir.path(), [this, n](const std::filesystem::path& target,
                                                                  const Bytes& data) {
            if (++writes >= n) throw std::system_error(std::make_error_code(std::errc::no_space_on_device));
            BlobFolder::writeAtomically(target, data);
        });
    }

    // An abort raised by the database while the store writes, as a full disk or a constraint would.
    void abortWhen(const std::string& event, const std::string& condition = "1") {
        raw().execute("CREATE TRIGGER injected " + event + " WHEN " + condition +
                      " BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    }

    static void expectSQLiteError(const std::function<void()>& call, int code) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const SQLiteError& error) {
            EXPECT_EQ(error.code(), code) << error.what();
        }
    }

    static ClipSnapshot large(std::string_view plain, int blobs) {
        ClipSnapshot snapshot{{{rep(PasteboardType::plainText, plain)}}};
        for (int i = 0; i < blobs; ++i) {
            snapshot.items.push_back({rep(PasteboardType::png, bytes(ClipStore::inlineLimit + 1, std::uint8_t(i)))});
        }
        return snapshot;
    }

    int writes = 0;
};

TEST_F(ClipStoreFailureTest, AHeldWriteLockFailsEveryChangeAndWritesNothing) {
    // A lock held beyond the store's wait.
    store.reset();
    store = std::make_unique<ClipStore>(dir.path(), BlobFolder::writeAtomically, LockWait{.limit = std::chrono::milliseconds(20)});
    const ClipID a = insertText("a");
    const ClipID b = insertText("b");
    store->trash({b}, std::nullopt);
    raw().execute("BEGIN IMMEDIATE");

    expectSQLiteError([&] { store->insert(large("new", 1), std::nullopt, at(5)); }, 5);
    expectSQLiteError([&] { store->replaceText(a, "edited", at(5)); }, 5);
    expectSQLiteError([&] { store->trash({a}, std::nullopt); }, 5);
    expectSQLiteError([&] { store->restore(1); }, 5);
    expectSQLiteError([&] { store->deleteItem(a); }, 5);
    expectSQLiteError([&] { store->emptyTrash(std::nullopt); }, 5);
    expectSQLiteError([&] { store->deleteAll(); }, 5);
    expectSQLiteError([&] { store->markUsed(a, at(5)); }, 5);
    raw().execute("ROLLBACK");

    EXPECT_TRUE(blobFiles().empty()) << "a change that never began writes no blob file";
    EXPECT_EQ(listedIDs(), std::vector<ClipID>{a});
    EXPECT_EQ(store->snapshot(a), text("a"));
    EXPECT_EQ(store->restore(1), std::vector<ClipID>{b}) << "the store works again once the lock is gone";
}

TEST_F(ClipStoreFailureTest, AnAbortedInsertLeavesNoEntryAndNoBlobFile) {
    abortWhen("BEFORE INSERT ON reps", "NEW.item_index = 2");
    expectSQLiteError([&] { store->insert(large("three items", 2), std::nullopt, at(1)); }, 19);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM reps"), 0);
    EXPECT_TRUE(blobFiles().empty()) << "the file written for item 1 is removed again";
}

// A change that rolls back never deletes a file its restored rows still name.
TEST_F(ClipStoreFailureTest, AnAbortedBumpKeepsTheOldBlobFilesAndRemovesTheNewOnes) {
    const auto first = large("same text", 2);
    const ClipID id = insert(first, 10);
    const auto before = blobFiles();
    ASSERT_EQ(before.size(), 2u);

    abortWhen("BEFORE INSERT ON reps", "NEW.item_index = 2");
    const auto second = large("same text", 3);
    expectSQLiteError([&] { store->insert(second, std::nullopt, at(20)); }, 19);

    EXPECT_EQ(blobFiles(), before);
    EXPECT_EQ(referencedFiles(), before);
    EXPECT_EQ(store->snapshot(id), first);
    EXPECT_EQ(scalar("SELECT copy_count FROM items"), 1);
}

TEST_F(ClipStoreFailureTest, AnAbortedEditKeepsTheDuplicateAndItsBlobFile) {
    const ClipID edited = insertText("draft");
    const ClipID duplicate = insert(large("final", 1));
    abortWhen("BEFORE UPDATE OF hash ON items");
    expectSQLiteError([&] { store->replaceText(edited, "final", at(9)); }, 19);

    EXPECT_EQ(store->snapshot(duplicate), large("final", 1));
    EXPECT_EQ(store->snapshot(edited), text("draft"));
    EXPECT_EQ(blobFiles().size(), 1u);
}

TEST_F(ClipStoreFailureTest, AFailedBlobWriteLeavesNeitherTheEntryNorAnyFileOfTheCall) {
    failBlobWritesFrom(3);
    EXPECT_THROW(store->insert(large("three blobs", 3), std::nullopt, at(1)), std::system_error);
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM reps"), 0);
    EXPECT_TRUE(blobFiles().empty());
}

TEST_F(ClipStoreFailureTest, AFailedBlobWriteWhileEditingLeavesTheEntryAsItWas) {
    const auto original = large("original", 1);
    const ClipID id = insert(original);
    const auto before = blobFiles();
    failBlobWritesFrom(1);
    EXPECT_THROW(store->replaceText(id, std::string(ClipStore::inlineLimit + 1, 'x'), at(3)), std::system_error);
    EXPECT_EQ(store->snapshot(id), original);
    EXPECT_EQ(blobFiles(), before);
}

TEST_F(ClipStoreFailureTest, AFailingDeletionChunkKeepsItsFilesAndTheChunksBeforeItStayDeleted) {
    std::vector<ClipID> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(insert(large("entry " + std::to_string(i), 1), 10 + i));
    abortWhen("BEFORE DELETE ON items", "OLD.id = " + std::to_string(ids[1]));
    expectSQLiteError([&] { store->purge(at(100)); }, 19);
    // The three ids form one chunk, so nothing is deleted and every file stays.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 3);
    EXPECT_EQ(blobFiles(), referencedFiles());
    EXPECT_EQ(blobFiles().size(), 3u);
}

// The files of a deletion go only once its COMMIT succeeded: when the COMMIT itself fails, the rows
// come back and so must every file they name.
TEST_F(ClipStoreFailureTest, AFailingCommitKeepsEveryFileTheDatabaseStillNames) {
    std::vector<ClipID> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(insert(large("entry " + std::to_string(i), 1), 10 + i));
    const auto before = blobFiles();
    ASSERT_EQ(before.size(), 3u);
    // A deferred foreign key is checked at COMMIT: a deleted entry leaves a row pointing at it.
    raw().execute("CREATE TABLE injected_keeper (item INTEGER REFERENCES items(id) DEFERRABLE INITIALLY DEFERRED);"
                  "CREATE TRIGGER injected_keep AFTER DELETE ON items BEGIN INSERT INTO injected_keeper VALUES (OLD.id); END");

    expectSQLiteError([&] { store->purge(at(100)); }, 19);
    expectSQLiteError([&] { store->deleteItem(ids[0]); }, 19);

    EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM injected_keeper"), 0) << "rolled back";
    EXPECT_EQ(blobFiles(), before);
    EXPECT_EQ(referencedFiles(), before);
    EXPECT_EQ(store->snapshot(ids[1]), large("entry 1", 1));
}

} // namespace
} // namespace ostrel
