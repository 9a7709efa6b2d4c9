/*
 * Checks what the store writes when something is copied, edited or used again. Copies are
 * recognised by a content hash over the kind and the trimmed text or image bytes: a known hash
 * updates the entry it belongs to, an unknown one makes a new entry. The tests follow that rule
 * from insert through the hash itself to replaceText, where an edit can run into another entry's
 * hash and has to merge the two. Alongside, they check where bytes are kept, in the row or in a
 * blob file, and that snapshot returns them unchanged.
 */
#include "ClipStoreFixture.h"

#include <regex>

namespace ostrel {
namespace {

using Outcome = InsertResult::Outcome;

TEST_F(ClipStoreTest, TheSamePlainTextTwiceIsOneEntryCopiedTwice) {
    const auto first = store->insert(text("hello"), app("org.a.A", "Alpha"), at(100));
    const auto second = store->insert(text("hello"), app("org.b.B", "Beta"), at(250));

    EXPECT_EQ(first.outcome, Outcome::inserted);
    // The result names the existing entry's id, so a caller can tell a repeated copy from a new
    // entry.
    EXPECT_EQ(second, InsertResult::bumped(first.id));
    const auto items = store->items("", ClipFilter::all, 10);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].copyCount, 2);
    EXPECT_EQ(items[0].firstCopiedAt, at(100));
    EXPECT_EQ(items[0].lastCopiedAt, at(250));
    // The source is that of the latest copy, while the first time stays with the first one.
    EXPECT_EQ(items[0].source, app("org.b.B", "Beta"));
    EXPECT_EQ(items[0].title, "hello");
}

TEST_F(ClipStoreTest, CopiesDifferingInOuterWhiteSpaceOrRichTextAreOneEntryWithTheLatestRepresentations) {
    const ClipID id =
        insert(ClipSnapshot{{{rep(PasteboardType::rtf, "{\\rtf1 old}"), rep(PasteboardType::plainText, "note")}}});
    // Trimmed, this text is again "note", so the hash matches in spite of the white space and the
    // html. The old rtf must not survive: the representations are replaced as a set, not merged,
    // and byte_size follows the new set.
    const ClipSnapshot latest{
        {{rep(PasteboardType::html, "<i>note</i>"), rep(PasteboardType::plainText, " \n note\t\n")}}};
    EXPECT_EQ(store->insert(latest, std::nullopt, at(2000)), InsertResult::bumped(id));
    EXPECT_EQ(store->snapshot(id), latest);
    EXPECT_EQ(scalar("SELECT byte_size FROM items"), latest.byteSize());
}

TEST_F(ClipStoreTest, ANewCopyWithoutASourceClearsTheSourceOfTheEntry) {
    const ClipID id = insert(text("x"), 1, app("org.a.A", "Alpha"));
    store->insert(text("x"), std::nullopt, at(2));
    // Both columns have to be NULL; keeping Alpha would credit the new copy to the wrong
    // application.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM items WHERE source_bundle IS NULL AND source_name IS NULL AND id = " +
                     std::to_string(id)),
              1);
}

TEST_F(ClipStoreTest, CopyingAnEntryInTheTrashBringsItBack) {
    const ClipID id = insertText("again");
    store->trash({id}, std::nullopt);
    ASSERT_TRUE(listedIDs().empty());
    // An entry in the trash still owns its hash, so the copy finds it, takes it out of batch 1 and
    // keeps its id.
    EXPECT_EQ(store->insert(text("again"), std::nullopt, at(5000)), InsertResult::bumped(id));
    EXPECT_EQ(listedIDs(), std::vector<ClipID>{id});
    EXPECT_EQ(store->restore(1), std::vector<ClipID>{}) << "it left its batch";
}

TEST_F(ClipStoreTest, NothingClassifiableIsSkippedWithoutTouchingTheDatabase) {
    // This pdf is large enough for a blob file, so the empty folder checked below shows that the
    // skip leaves no file behind either.
    EXPECT_EQ(store->insert(ClipSnapshot{{{rep(PasteboardType::pdf, bytes(ClipStore::inlineLimit + 1))}}},
                            std::nullopt, at(1)),
              InsertResult::skipped());
    EXPECT_EQ(store->insert(text(" \n\t "), std::nullopt, at(1)), InsertResult::skipped());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 0);
    EXPECT_TRUE(blobFiles().empty());
}

TEST_F(ClipStoreTest, RepresentationsAboveTheInlineLimitGoToUUIDNamedBlobFiles) {
    // The limit itself still counts as inline: 262144 bytes stay in the data column, and one byte
    // more goes to a file with data left NULL.
    const Bytes atLimit = bytes(ClipStore::inlineLimit, 1);
    const Bytes aboveLimit = bytes(ClipStore::inlineLimit + 1, 2);
    // Two pasteboard items, the first with two representations, so the comparison at the end also
    // covers grouping and order.
    const ClipSnapshot snapshot{{{rep(PasteboardType::plainText, "two sizes"), rep(PasteboardType::rtf, atLimit)},
                                 {rep(PasteboardType::html, aboveLimit)}}};
    const ClipID id = insert(snapshot);

    EXPECT_EQ(scalar("SELECT COUNT(*) FROM reps WHERE type = 'public.rtf' AND file IS NULL AND "
                     "length(data) = 262144"),
              1);
    const auto file = textOf("SELECT file FROM reps WHERE type = 'public.html' AND data IS NULL");
    ASSERT_TRUE(file);
    // The pattern of a random UUID in capitals: the third group starts with the version digit 4,
    // the fourth with 8, 9, A or B.
    const std::regex uuidName("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\.bin");
    EXPECT_TRUE(std::regex_match(*file, uuidName))
        << *file;
    EXPECT_EQ(blobFiles(), std::set<std::string>{*file});
    EXPECT_EQ(store->snapshot(id), snapshot);
}

TEST_F(ClipStoreTest, ContentHashFeedsTheKindAndOneRepresentationPerItem) {
    // SHA-256 of "text", a zero byte and "abc".
    const std::string abc = "913e2cec540f72fbae8c1ce3c2e393214917f26b602bd937e7b0d1afa11fce12";
    EXPECT_EQ(ClipStore::contentHash(text("abc"), ClipKind::text), abc);
    // U+2003 is the em space, so trimming has to know Unicode white space and not just the ASCII
    // kind.
    EXPECT_EQ(ClipStore::contentHash(text("\n\t abc \u2003"), ClipKind::text), abc) << "trimmed";
    EXPECT_EQ(ClipStore::contentHash(ClipSnapshot{{{rep(PasteboardType::html, "<b>abc</b>"),
                                                    rep(PasteboardType::plainText, "abc")}}},
                                     ClipKind::text),
              abc);
    // The same text under another kind hashes differently, because the kind goes in ahead of the
    // zero byte.
    EXPECT_NE(ClipStore::contentHash(text("abc"), ClipKind::link), abc);

    // 0xff never occurs in UTF-8, so these bytes cannot be trimmed as text. The outer spaces stay
    // in the hash, and the two snapshots differ.
    const Bytes invalid{' ', 0xff, 'a', ' '};
    EXPECT_NE(ClipStore::contentHash(ClipSnapshot{{{rep(PasteboardType::plainText, invalid)}}}, ClipKind::text),
              ClipStore::contentHash(ClipSnapshot{{{rep(PasteboardType::plainText, Bytes{0xff, 'a'})}}},
                                     ClipKind::text))
        << "bytes that are not UTF-8 are hashed untrimmed";

    const auto image = [](std::vector<ClipPasteboardItem> items) {
        return ClipStore::contentHash(ClipSnapshot{std::move(items)}, ClipKind::image);
    };
    EXPECT_EQ(image({{rep(PasteboardType::tiff, "T"), rep(PasteboardType::png, "P")}}),
              image({{rep(PasteboardType::tiff, "T")}}))
        << "the first image representation of the item counts";
    EXPECT_EQ(image({{rep(PasteboardType::png, "P")}, {rep(PasteboardType::plainText, "no image")}}),
              image({{rep(PasteboardType::png, "P")}}))
        << "an item without an image type adds nothing";
    // The zero byte ahead of each image makes the number of images count. Without it an empty
    // second image would add nothing, and the two hashes would be equal.
    EXPECT_NE(image({{rep(PasteboardType::png, "P")}, {rep(PasteboardType::png, "")}}),
              image({{rep(PasteboardType::png, "P")}}))
        << "an item with an empty image still adds its zero byte";
}

// The edited entry takes over the duplicate's hash, so the duplicate must go along with its rows
// and its blob file. Its pin passes on only if it was not in the trash.
TEST_F(ClipStoreTest, EditingToAnotherEntrysTextMergesItAndPassesItsPin) {
    struct Case {
        const char* name;
        bool duplicatePinned;
        bool duplicateTrashed;
        bool editedBecomesPinned;
    };
    for (const auto& c : {Case{"unpinned", false, false, false}, Case{"pinned", true, false, true},
                          Case{"pinned in the trash", true, true, false}}) {
        SCOPED_TRACE(c.name);
        // Unpinning comes first because deleteAll keeps pinned entries. It keeps trashed ones as
        // well, so emptyTrash follows, and each case starts with no entries.
        raw().execute("UPDATE items SET pinned = 0");
        store->deleteAll();
        store->emptyTrash(std::nullopt);
        ASSERT_EQ(scalar("SELECT COUNT(*) FROM items"), 0);
        const ClipID edited = insert(text("draft"), 10, app("org.a.A", "Älpha"));
        // The large html gives the duplicate a blob file, so the merge has a file to remove as
        // well as rows.
        const ClipID duplicate = insert(ClipSnapshot{{{rep(PasteboardType::plainText, "final"),
                                                       rep(PasteboardType::html, bytes(ClipStore::inlineLimit + 1))}}},
                                        20);
        if (c.duplicatePinned) store->setPinned(duplicate, true);
        if (c.duplicateTrashed) store->trash({duplicate}, std::nullopt);
        ASSERT_EQ(blobFiles().size(), 1u);

        // Trimmed, this is "final", the duplicate's text. The spaces matter for the stored text,
        // not for the match.
        store->replaceText(edited, " final ", at(30));

        EXPECT_EQ(scalar("SELECT COUNT(*) FROM items WHERE id = " + std::to_string(duplicate)), 0);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM reps WHERE item_id = " + std::to_string(duplicate)), 0);
        EXPECT_TRUE(blobFiles().empty());
        EXPECT_EQ(scalar("SELECT pinned FROM items WHERE id = " + std::to_string(edited)), c.editedBecomesPinned);
        EXPECT_EQ(store->snapshot(edited), text(" final ")) << "stored as typed";
        // The search text is built from the trimmed text and the source name folded to lower case
        // without its accent, so Älpha is found as alpha.
        EXPECT_EQ(textOf("SELECT search FROM items WHERE id = " + std::to_string(edited)), "final\nalpha");
        EXPECT_EQ(listedIDs("alpha"), std::vector<ClipID>{edited});
    }
}

TEST_F(ClipStoreTest, EditingKeepsIdentityAndClearsImageFields) {
    const ClipID id = insert(ClipSnapshot{{{rep(PasteboardType::png, "not really a png")}}}, 10);
    // Puts a value into each image and file field, so that the checks below see them cleared and
    // not merely never set. The copy count of 5 must survive the edit.
    raw().execute("UPDATE items SET img_w = 4, img_h = 3, file_count = 2, thumb = x'00', copy_count = 5");
    ASSERT_EQ(textOf("SELECT kind FROM items"), "image");

    store->replaceText(id, "https://example.com/x", at(99));

    const auto items = store->items("", ClipFilter::all, 10);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, id);
    // The kind is worked out afresh from the new text, so an image can become a link.
    EXPECT_EQ(items[0].kind, ClipKind::link);
    EXPECT_EQ(items[0].title, "https://example.com/x");
    EXPECT_EQ(items[0].firstCopiedAt, at(10));
    EXPECT_EQ(items[0].lastCopiedAt, at(99));
    EXPECT_EQ(items[0].copyCount, 5);
    EXPECT_EQ(items[0].imageWidth, std::nullopt);
    EXPECT_EQ(items[0].imageHeight, std::nullopt);
    EXPECT_EQ(items[0].fileCount, 0);
    EXPECT_EQ(items[0].thumbnail, std::nullopt);
    // The size of the new text alone: 8 bytes for the scheme, 11 for the host and 2 for the path.
    EXPECT_EQ(items[0].byteSize, 21);
}

TEST_F(ClipStoreTest, EditingToBlankTextChangesNothing) {
    const ClipID id = insertText("keep me");
    // Blank text gives an entry nothing to be classified by, so the edit is dropped and the old
    // text stays.
    store->replaceText(id, "  \n ", at(50));
    EXPECT_EQ(store->snapshot(id), text("keep me"));
}

TEST_F(ClipStoreTest, MarkUsedCountsAndMovesTheEntryUp) {
    const ClipID older = insertText("older", 10);
    const ClipID newer = insertText("newer", 20);
    // 30 is later than the newer entry's 20, so the older one moves to the top.
    store->markUsed(older, at(30));
    EXPECT_EQ(listedIDs(), (std::vector<ClipID>{older, newer}));
    EXPECT_EQ(scalar("SELECT copy_count FROM items WHERE id = " + std::to_string(older)), 2);
    // The sum is larger than either id, so it names no entry; marking such an id must pass
    // quietly.
    EXPECT_NO_THROW(store->markUsed(older + newer + 100, at(40)));
}

// Text is bound and read with its byte length, so U+0000 neither cuts nor loses anything.
TEST_F(ClipStoreTest, TitlesAndSearchTextsKeepTheNulCharacter) {
    // The length is given because the constructor would otherwise stop at the zero byte: 4 + 1 + 5
    // = 10.
    const std::string withNul("left\0right", 10);
    const ClipID id = insertText(withNul);
    const auto items = store->items("", ClipFilter::all, 10);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, withNul);
    // SQLite's length() stops at the first zero character of a text, so the cast to BLOB is needed
    // to count all 10 + 1 bytes.
    EXPECT_EQ(scalar("SELECT length(CAST(search AS BLOB)) FROM items"), 11) << "the text and the line feed";
    EXPECT_EQ(store->snapshot(id), text(withNul));
    EXPECT_EQ(listedIDs("left"), std::vector<ClipID>{id});
}

// An empty byte string is stored as a zero-length blob, never as NULL.
TEST_F(ClipStoreTest, AnEmptyRepresentationIsStoredAsAZeroLengthBlob) {
    const ClipSnapshot snapshot{{{rep(PasteboardType::plainText, "text"), rep(PasteboardType::html, Bytes{})}}};
    const ClipID id = insert(snapshot);
    EXPECT_EQ(textOf("SELECT typeof(data) FROM reps WHERE type = 'public.html'"), "blob");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM reps WHERE data IS NULL AND file IS NULL"), 0)
        << "every row carries its bytes in exactly one of data and file";
    EXPECT_EQ(store->snapshot(id), snapshot);
}

} // namespace
} // namespace ostrel
