// Storing and editing snapshots: insert, replaceText and markUsed.
#include "clip/ClipStore.h"

#include "clip/ClipClassifier.h"
#include "clip/PasteboardType.h"

namespace ostrel {

namespace {

// The line break keeps a search term from matching across the end of the content and the start of
// the application's name.
std::string searchText(const ClipSummary& summary, const std::optional<std::string>& sourceName) {
    std::string text = summary.searchText + "\n";
    if (sourceName) text += ClipClassifier::fold(*sourceName);
    return text;
}

} // namespace

// Classifying and hashing happen before the transaction, which keeps the write lock short. Content
// the classifier gives no summary for is skipped and leaves the database untouched.
InsertResult ClipStore::insert(const ClipSnapshot& snapshot, const std::optional<SourceApp>& source, Date at) {
    const auto summary = ClipClassifier::summarize(snapshot);
    if (!summary) return InsertResult::skipped();

    const auto hash = contentHash(snapshot, summary->kind);
    const std::optional<std::string> bundleID = source ? source->bundleID : std::nullopt;
    const std::optional<std::string> name = source ? source->name : std::nullopt;
    const auto search = searchText(*summary, name);
    const double seconds = secondsSince1970(at);
    const std::int64_t byteSize = snapshot.byteSize();

    return change([&](FileChanges& files) {
        std::optional<ClipID> existing;
        // The lookup includes the trash, because hash is unique over the whole table and a second
        // row with it would be rejected.
        auto find = db_.prepare("SELECT id FROM items WHERE hash = ?");
        find.bind({hash});
        if (find.step()) existing = find.row().int64(0);

        if (!existing) {
            // Both dates start at the same moment; copy_count, pinned and trash_batch take their
            // defaults of 1, 0 and NULL.
            db_.prepare("INSERT INTO items (hash, kind, title, search, source_bundle, source_name, first_at, "
                        "last_at,\n"
                        "    byte_size, img_w, img_h, file_count, thumb)\n"
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .bind({hash, rawValue(summary->kind), summary->title, search, bundleID, name, seconds, seconds,
                       byteSize, summary->imageWidth, summary->imageHeight, summary->fileCount,
                       summary->thumbnail})
                .step();
            // Has to be read before the representations are written, as each reps row inserted
            // replaces the last row id.
            const ClipID id = db_.lastInsertRowID();
            writeRepresentations(snapshot, id, files);
            return InsertResult::inserted(id);
        }

        // A repeated copy takes the entry out of the trash and adopts the new source, even an
        // absent one. The search text follows because it contains the source's name. First date,
        // title, thumbnail and pin stay as they were.
        db_.prepare("UPDATE items SET last_at = ?, copy_count = copy_count + 1, source_bundle = ?,\n"
                    "    source_name = ?, search = ?, byte_size = ?, trash_batch = NULL WHERE id = ?")
            .bind({seconds, bundleID, name, search, byteSize, *existing})
            .step();
        // An equal hash does not mean equal bytes: surrounding white space or other representation
        // types may differ, so the stored ones are replaced by the latest copy's.
        removeRepresentations({*existing}, files);
        writeRepresentations(snapshot, *existing, files);
        return InsertResult::bumped(*existing);
    });
}

// Turns the entry into one item with a single plain text representation; whatever other formats it
// had are dropped. Text without a summary leaves the entry as it was. The id must name a stored
// entry, since the foreign key rejects representations of a missing one and the whole change rolls
// back.
void ClipStore::replaceText(ClipID id, const std::string& text, Date at) {
    const ClipSnapshot snapshot{{{ClipRepresentation{std::string(PasteboardType::plainText), toBytes(text)}}}};
    const auto summary = ClipClassifier::summarize(snapshot);
    if (!summary) return;
    const auto hash = contentHash(snapshot, summary->kind);

    change([&](FileChanges& files) {
        std::optional<std::string> sourceName;
        // An edit keeps the entry's source, so its name has to go back into the rebuilt search
        // text.
        auto source = db_.prepare("SELECT source_name FROM items WHERE id = ?");
        source.bind({id});
        if (source.step()) sourceName = source.row().text(0);

        // Another entry may already hold the new text. If entry 7 is edited to read like entry 3,
        // entry 3 is deleted and 7 takes over its hash. This must precede the UPDATE below, which
        // would otherwise break the UNIQUE constraint on hash.
        const auto duplicates = selectIDs("SELECT id FROM items WHERE hash = ? AND id != ?", {hash, id});
        if (!duplicates.empty()) {
            // A pin on the absorbed entry passes to the edited one, unless the absorbed entry was
            // in the trash.
            auto pinned = db_.prepare("SELECT 1 FROM items WHERE pinned = 1 AND trash_batch IS NULL AND id IN " +
                                      placeholderList(duplicates.size()));
            pinned.bind(std::vector<Statement::Value>(duplicates.begin(), duplicates.end()));
            if (pinned.step()) db_.prepare("UPDATE items SET pinned = 1 WHERE id = ?").bind({id}).step();

            removeRepresentations(duplicates, files);
            auto remove = db_.prepare("DELETE FROM items WHERE id = ?");
            for (const auto duplicate : duplicates) remove.bind({duplicate}).step();
        }

        // The image and file columns are cleared because the entry may have been an image or a
        // file list before.
        db_.prepare("UPDATE items SET hash = ?, kind = ?, title = ?, search = ?, last_at = ?, byte_size = ?,\n"
                    "    img_w = NULL, img_h = NULL, file_count = 0, thumb = NULL WHERE id = ?")
            .bind({hash, rawValue(summary->kind), summary->title, searchText(*summary, sourceName),
                   secondsSince1970(at), snapshot.byteSize(), id})
            .step();
        // The old rows go first: removal takes every row of the id and would delete the new ones
        // too.
        removeRepresentations({id}, files);
        writeRepresentations(snapshot, id, files);
    });
}

// Counts as a copy for ordering and age, but leaves source, content and trash state alone. An
// unknown id changes nothing.
void ClipStore::markUsed(ClipID id, Date at) {
    db_.prepare("UPDATE items SET last_at = ?, copy_count = copy_count + 1 WHERE id = ?")
        .bind({secondsSince1970(at), id})
        .step();
}

} // namespace ostrel
