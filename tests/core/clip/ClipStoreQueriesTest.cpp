/*
 * Checks what the store gives back: listings by words and filter, snapshots, source applications
 * and statistics. Entries are mostly inserted with small rising times, so the expected order can
 * be read off the test, newest first with pinned entries ahead. States that inserting would not
 * produce, such as an unknown kind or a foreign file name, are written with SQL over the second
 * connection. The last test runs a long random mix of changes and compares the statistics with a
 * fresh count after each step.
 */
#include "ClipStoreFixture.h"

#include <fstream>
#include <random>

namespace ostrel {
namespace {

TEST_F(ClipStoreTest, AnEmptyOrBlankSearchListsEveryEntryOutsideTheTrash) {
    const ClipID a = insertText("alpha", 1);
    const ClipID b = insertText("beta", 2);
    const ClipID c = insertText("gamma", 3);
    store->trash({b}, std::nullopt);
    // U+3000 is the ideographic space, so blank means more than ASCII white space here.
    for (const char* query : {"", "   ", "\t\n\u3000"}) {
        EXPECT_EQ(listedIDs(query), (std::vector<ClipID>{c, a})) << query;
    }
    // "alpha" and "gamma" make 5 + 5 = 10 bytes; the trashed "beta" is in neither number.
    EXPECT_EQ(store->stats(), (StoreStats{2, 10, 0}));
}

TEST_F(ClipStoreTest, EveryWordMustOccurInAnyOrderSourceNameIncluded) {
    const ClipID fromEditor = insert(text("quarterly report draft"), 1, app("org.gnome.TextEditor", "Text Editor"));
    const ClipID fromMail = insert(text("report sent"), 2, app("org.gnome.Evolution", "Évolution"));
    struct Case {
        const char* query;
        std::vector<ClipID> expected;
    };
    // "editor" is in neither text, so it can match only through the source, and "evolution report"
    // takes one word from the source and one from the text. "port" is found inside "report", so a
    // word need not match from its start. "report missing" finds nothing because one of its words
    // is absent.
    for (const auto& c : std::vector<Case>{
             {"report", {fromMail, fromEditor}},
             {"draft quarterly", {fromEditor}},
             {"  REPORT   sent ", {fromMail}},
             {"editor", {fromEditor}},
             {"evolution report", {fromMail}},
             {"report missing", {}},
             {"port", {fromMail, fromEditor}},
         }) {
        EXPECT_EQ(listedIDs(c.query), c.expected) << c.query;
    }
}

TEST_F(ClipStoreTest, MatchingIgnoresCaseDiacriticsAndWidth) {
    const ClipID id = insertText("CAFÉ Ｍｕｎｃｈｅｎ Straße");
    // Query and entry have to fold to the same letters: the full-width word and "MÜNCHEN" both to
    // "munchen", and ß to "ss", so that "strasse" finds "Straße" and the other way round.
    for (const char* query : {"cafe", "café", "munchen", "MÜNCHEN", "strasse", "Straße"}) {
        EXPECT_EQ(listedIDs(query), std::vector<ClipID>{id}) << query;
    }
}

TEST_F(ClipStoreTest, PercentUnderscoreAndBackslashMatchOnlyThemselves) {
    const ClipID percent = insertText("50% off", 1);
    const ClipID underscore = insertText("snake_case", 2);
    const ClipID backslash = insertText("C:\\temp", 3);
    // These three are decoys for a query handed to LIKE unescaped: "50%" would then also find "50
    // percent off", "e_c" would find "snakeXcase", and a backslash taken as an escape would make
    // ":\t" find "C:temp".
    insertText("50 percent off", 4);
    insertText("snakeXcase", 5);
    insertText("C:temp", 6);
    struct Case {
        const char* query;
        std::vector<ClipID> expected;
    };
    for (const auto& c : std::vector<Case>{
             {"%", {percent}},
             {"50%", {percent}},
             {"_", {underscore}},
             {"e_c", {underscore}},
             {"\\", {backslash}},
             {":\\t", {backslash}},
         }) {
        EXPECT_EQ(listedIDs(c.query), c.expected) << c.query;
    }
}

TEST_F(ClipStoreTest, PinnedComeFirstThenTheMostRecentUpToTheLimit) {
    const ClipID oldPinned = insertText("old pinned", 1);
    const ClipID old = insertText("old", 2);
    const ClipID recentPinned = insertText("recent pinned", 3);
    const ClipID recent = insertText("recent", 4);
    store->setPinned({oldPinned, recentPinned}, true);

    EXPECT_EQ(listedIDs(), (std::vector<ClipID>{recentPinned, oldPinned, recent, old}));
    // Pinned entries count towards the limit: two of the three places are theirs, which leaves one
    // for "recent" and none for "old".
    const auto limited = store->items("", ClipFilter::all, 3);
    ASSERT_EQ(limited.size(), 3u);
    EXPECT_EQ(limited[2].id, recent);
    EXPECT_TRUE(limited[0].isPinned);
    EXPECT_FALSE(limited[2].isPinned);
    EXPECT_EQ(store->stats().pinnedCount, 2);
}

TEST_F(ClipStoreTest, TheFilterSelectsItsKinds) {
    const ClipID plain = insertText("plain words", 1);
    const ClipID color = insertText("#ff8800", 2);
    const ClipID link = insertText("https://example.org", 3);
    const ClipID image = insert(ClipSnapshot{{{rep(PasteboardType::png, "png bytes")}}}, 4);
    const ClipID file = insert(ClipSnapshot{{{rep(PasteboardType::fileURL, "file:///tmp/a.txt")}}}, 5);
    struct Case {
        ClipFilter filter;
        std::vector<ClipID> expected;
    };
    for (const auto& c : std::vector<Case>{
             {ClipFilter::all, {file, image, link, color, plain}},
             {ClipFilter::text, {color, plain}},
             {ClipFilter::links, {link}},
             {ClipFilter::images, {image}},
             {ClipFilter::files, {file}},
         }) {
        EXPECT_EQ(listedIDs("", c.filter), c.expected) << rawValue(c.filter);
    }
}

TEST_F(ClipStoreTest, ListedItemsCarryEveryStoredField) {
    const ClipID id = insert(ClipSnapshot{{{rep(PasteboardType::fileURL, "file:///tmp/a.txt")},
                                           {rep(PasteboardType::fileURL, "file:///tmp/b.txt")}}},
                             7.5, app("org.gnome.Nautilus", "Files"));
    // x'' is a blob of zero length, which SQLite keeps distinct from NULL. There is one row, so
    // the UPDATE needs no WHERE.
    raw().execute("UPDATE items SET thumb = x'', kind = 'unknown-kind'");
    const auto items = store->items("", ClipFilter::all, 5);
    ASSERT_EQ(items.size(), 1u);
    const ClipItem& item = items[0];
    EXPECT_EQ(item.id, id);
    EXPECT_EQ(item.kind, ClipKind::text) << "an unknown kind reads as text";
    EXPECT_EQ(item.title, "a.txt, b.txt");
    EXPECT_EQ(item.source, app("org.gnome.Nautilus", "Files"));
    EXPECT_EQ(item.firstCopiedAt, at(7.5));
    EXPECT_EQ(item.copyCount, 1);
    // Each of the two URLs has 17 bytes.
    EXPECT_EQ(item.byteSize, 34);
    EXPECT_EQ(item.fileCount, 2);
    EXPECT_EQ(item.thumbnail, Bytes{}) << "a zero-byte thumbnail is an empty buffer, not absent";
}

TEST_F(ClipStoreTest, SnapshotsRebuildItemsInOrderAndSurviveAMissingBlobFile) {
    const ClipSnapshot snapshot{{
        {rep(PasteboardType::plainText, "first"), rep(PasteboardType::html, "<p>first</p>")},
        {rep(PasteboardType::png, bytes(ClipStore::inlineLimit + 10))},
        {rep(PasteboardType::rtf, "{\\rtf1 third}")},
    }};
    const ClipID id = insert(snapshot);
    EXPECT_EQ(store->snapshot(id), snapshot);

    for (const auto& name : blobFiles()) std::filesystem::remove(dir / "blobs" / name);
    auto damaged = snapshot;
    // The representation stays in its place with no data, so the positions of the others do not
    // shift.
    damaged.items[1][0].data.clear();
    EXPECT_EQ(store->snapshot(id), damaged);
    // An id that does not exist gives an empty snapshot, not an error.
    EXPECT_EQ(store->snapshot(id + 1000), ClipSnapshot{});
}

TEST_F(ClipStoreTest, ABlobFileNameOutsideTheBlobFolderIsNeverRead) {
    std::ofstream(dir / "secret.txt") << "outside";
    const ClipID id = insert(ClipSnapshot{
        {{rep(PasteboardType::plainText, "t"), rep(PasteboardType::html, bytes(ClipStore::inlineLimit + 1))}}});
    // Seen from the blob folder, this name leads to the file just written next to it. The WHERE
    // clause limits the change to the html representation, the one too large to be inline.
    raw().execute("UPDATE reps SET file = '../secret.txt' WHERE file IS NOT NULL");
    EXPECT_EQ(store->snapshot(id).items[0][1].data, Bytes{});
    // Deleting the entry must leave the outside file alone as well.
    store->deleteItem(id);
    EXPECT_TRUE(std::filesystem::exists(dir / "secret.txt"));
}

TEST_F(ClipStoreTest, SourcesNameEachApplicationOnceByItsLatestCopyMostRecentFirst) {
    insert(text("one"), 10, app("org.gnome.TextEditor", "Texteditor"));
    insert(text("two"), 20, app("Gimp-2.10", "Gimp-2.10"));
    // The second copy from this application, at 30, decides both its name, "Text Editor", and its
    // place ahead of the one at 20. The later entries add nothing to the list: one has no source,
    // one a blank source, and the newest is in the trash.
    insert(text("three"), 30, app("org.gnome.TextEditor", "Text Editor"));
    insert(text("no source"), 40);
    insert(text("blank source"), 50, app("", ""));
    const ClipID trashed = insert(text("four"), 60, app("org.keepassxc.KeePassXC", "KeePassXC"));
    store->trash({trashed}, std::nullopt);
    EXPECT_EQ(store->sources(), (std::vector<SourceApp>{app("org.gnome.TextEditor", "Text Editor"),
                                                        app("Gimp-2.10", "Gimp-2.10")}));
}

TEST_F(ClipStoreTest, StatisticsOfAnEmptyHistoryAreZero) { EXPECT_EQ(store->stats(), (StoreStats{0, 0, 0})); }

// The statistics are kept up to date rather than counted; after every kind of change they are what
// counting gives.
TEST_F(ClipStoreTest, StatisticsFollowEveryKindOfChange) {
    // SUM over no rows is NULL in SQL, so COALESCE gives the 0 that the store reports for an empty
    // history.
    const auto counted = [&] {
        return StoreStats{scalar("SELECT COUNT(*) FROM items WHERE trash_batch IS NULL"),
                          scalar("SELECT COALESCE(SUM(byte_size), 0) FROM items WHERE trash_batch IS NULL"),
                          scalar("SELECT COALESCE(SUM(pinned), 0) FROM items WHERE trash_batch IS NULL")};
    };
    // A fixed seed repeats the same run with the same build, so the step named in a failure can be
    // reached again.
    std::mt19937 random(11);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Picks about one row in three, trashed ones included, and possibly none. The ids are
    // collected before the caller changes anything.
    const auto someIDs = [&] {
        std::vector<ClipID> ids;
        auto rows = raw().prepare("SELECT id FROM items");
        while (rows.step()) {
            if (pick(3) == 0) ids.push_back(rows.row().int64(0));
        }
        return ids;
    };
    // The number of the latest trash call. It is not cleared after a restore or an emptying, so
    // later steps also pass batches that no longer hold anything.
    std::optional<TrashBatch> batch;
    for (int step = 0; step < 300; ++step) {
        const double now = 1000 + step;
        switch (pick(11)) {
        case 0:
        case 1:
        case 2:
            // 40 numbers and 50 lengths allow 2000 texts, so the same text can come up again; hash
            // is UNIQUE, so that cannot add a second row. The run of plus signs varies the byte
            // size.
            insert(text("entry " + std::to_string(pick(40)) + std::string(std::size_t(pick(50)), '+')), now);
            break;
        case 3:
            store->setPinned(someIDs(), pick(2) == 0);
            break;
        case 4:
            batch = store->trash(someIDs(), pick(2) == 0 ? batch : std::nullopt);
            break;
        case 5:
            if (batch) store->restore(*batch);
            break;
        case 6:
            store->emptyTrash(pick(2) == 0 ? batch : std::nullopt);
            break;
        case 7:
            for (const auto id : someIDs()) store->markUsed(id, at(now));
            break;
        case 8:
            if (const auto ids = someIDs(); !ids.empty()) store->replaceText(ids[0], "edited " + std::to_string(pick(9)), at(now));
            break;
        case 9:
            // Drops by age, with a cutoff 40 steps back, and then by size, with a limit from 0 to
            // 399 bytes; both are low enough to find something to remove in a history of this
            // size.
            store->purge(at(now - 40));
            store->enforceSizeLimit(pick(400));
            break;
        case 10:
            // Clearing everything is kept rare, about one step in 55 or some five times in the
            // run, so that the history has time to grow in between.
            if (pick(5) == 0) store->deleteAll();
            for (const auto id : someIDs()) store->deleteItem(id);
            break;
        }
        // Compared after each step, and ASSERT ends the test at the first difference, so the
        // message names the step that caused it.
        ASSERT_EQ(store->stats(), counted()) << "after step " << step;
    }
}

} // namespace
} // namespace ostrel
