#pragma once

#include "base/Date.h"
#include "clip/BlobFolder.h"
#include "clip/ClipFilter.h"
#include "clip/ClipID.h"
#include "clip/ClipItem.h"
#include "clip/ClipKind.h"
#include "clip/ClipSnapshot.h"
#include "clip/InsertResult.h"
#include "clip/SQLiteDatabase.h"
#include "clip/SourceApp.h"
#include "clip/StoreStats.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The number of a trash batch: entries deleted together that Undo brings back together.
using TrashBatch = std::int64_t;

// The single owner of the clipboard history on disk: "history.sqlite" and the "blobs" folder beside
// it. Synchronous and single-threaded: its owner runs one operation at a time (the app does so on one
// worker thread). Every multi-statement change runs in one immediate transaction; blob files of
// removed representations are deleted only once that transaction has committed, and the files a
// failed change wrote are removed again.
// Beside the schema's tables it keeps the indexes and totals of HistoryIndexes, which the listing
// (ClipListing) and the statistics read.
class ClipStore {
public:
    // Representations larger than this many bytes go to blob files.
    static constexpr std::size_t inlineLimit = 262'144;
    // Ids per statement and per committed deletion.
    static constexpr std::size_t chunkSize = 500;
    // The schema version (SQLite's user_version) this build writes. A history of a higher version was
    // written by a newer build and is refused.
    static constexpr std::int64_t schemaVersion = 1;

    // Opens (creating what is missing) the store in `directory`, brings the schema up to date and
    // empties the trash left by the previous run. Throws SQLiteError or the file system's error, and
    // NewerHistoryError, before anything in the database is changed, for a history of a newer build.
    // Every statement, opening's too, waits for another program's lock on the database as `lockWait`
    // says before it fails with SQLITE_BUSY.
    explicit ClipStore(const std::filesystem::path& directory,
                       BlobFolder::Writer blobWriter = BlobFolder::writeAtomically, LockWait lockWait = {});

    // Storing and editing.
    InsertResult insert(const ClipSnapshot& snapshot, const std::optional<SourceApp>& source, Date at);
    void replaceText(ClipID id, const std::string& text, Date at);
    void markUsed(ClipID id, Date at);

    // Pins, trash, deletion and retention.
    void deleteItem(ClipID id);
    void setPinned(ClipID id, bool pinned);
    void setPinned(const std::vector<ClipID>& ids, bool pinned);
    TrashBatch trash(const std::vector<ClipID>& ids, std::optional<TrashBatch> into);
    std::vector<ClipID> restore(TrashBatch batch);
    std::int64_t trashedCount(TrashBatch batch);
    std::int64_t emptyTrash(std::optional<TrashBatch> batch);
    void deleteAll();
    std::int64_t purge(Date lastCopiedBefore);
    std::int64_t enforceSizeLimit(std::int64_t byteLimit);

    // Queries.
    std::vector<ClipItem> items(std::string_view matching, ClipFilter filter, std::int64_t limit);
    // The entry's stored snapshot; a representation whose blob file is gone reads as empty bytes.
    ClipSnapshot snapshot(ClipID id);
    // The same, but absent when any of its blob files is gone: content to put back on the clipboard
    // must be whole.
    std::optional<ClipSnapshot> completeSnapshot(ClipID id);
    StoreStats stats();
    // The applications the entries outside the trash were copied from, each once, by the name of
    // its latest copy, the most recently used first. Entries without a source are left out.
    std::vector<SourceApp> sources();
    // The bytes of the pinned entries outside the trash: the room they take before any other entry.
    std::int64_t pinnedByteSize();

    // Removes the files of the blob folder that no representation names; returns how many it found.
    std::int64_t removeOrphanBlobs();

    // SHA-256 over the kind's raw value and, per item, a zero byte and the first representation of
    // the kind's hash types (plain text trimmed when it is valid UTF-8); 64 lower-case hex digits.
    static std::string contentHash(const ClipSnapshot& snapshot, ClipKind kind);

    // Runs of at most chunkSize consecutive ids, in list order.
    static std::vector<std::vector<ClipID>> chunks(const std::vector<ClipID>& ids);

    // The seven statements that create the schema, as one text.
    static const std::string& schemaSQL();

    const std::filesystem::path& blobDirectory() const { return blobs_.directory(); }

private:
    // The blob files one change wrote and the ones its removed rows named.
    struct FileChanges {
        std::vector<std::string> written;
        std::vector<std::string> released;
    };

    // Runs the body in one immediate transaction. After the COMMIT the released files are removed;
    // when anything fails the written files are removed and the released ones stay.
    template <typename Body>
    std::invoke_result_t<Body&, FileChanges&> change(Body&& body);

    // Throws NewerHistoryError when the database's schema version is above schemaVersion.
    void refuseNewerSchema() const;
    void migrate();
    // The snapshot; `complete` is cleared when a blob file could not be read.
    ClipSnapshot snapshot(ClipID id, bool& complete);
    void writeRepresentations(const ClipSnapshot& snapshot, ClipID id, FileChanges& files);
    void removeRepresentations(const std::vector<ClipID>& ids, FileChanges& files);
    void deleteItems(const std::vector<ClipID>& ids);
    std::vector<ClipID> selectIDs(std::string_view sql, const std::vector<Statement::Value>& values);

    BlobFolder blobs_;
    SQLiteDatabase db_;
};

template <typename Body>
std::invoke_result_t<Body&, ClipStore::FileChanges&> ClipStore::change(Body&& body) {
    FileChanges files;
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body&, FileChanges&>>) {
            db_.transaction([&] { body(files); });
            blobs_.remove(files.released);
        } else {
            auto result = db_.transaction([&] { return body(files); });
            blobs_.remove(files.released);
            return result;
        }
    } catch (...) {
        blobs_.remove(files.written);
        throw;
    }
}

} // namespace ostrel
