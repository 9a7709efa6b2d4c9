// Every listing plan against the listing the store ran before it had indexes of its own (one
// statement, a full scan and a sort; tests/helpers/OlderListing.h), on the same generated history.
#include "ClipStoreFixture.h"
#include "OlderListing.h"

#include "clip/ClipListing.h"

#include <random>

namespace ostrel {
namespace {

// Words for the generated texts: plain, upper-case, accented, full-width, CJK and emoji; LIKE's
// escapes and wildcards; the trigram query's quote and operators; words of one and two letters.
const char* const vocabulary[] = {
    "garden", "Garden", "GÄRTEN", "gärten", "café",  "CAFÉ",   "ｇａｒｄｅｎ", "straße", "Strasse", "日本語",
    "日本",   "🙂🙃",   "50%",    "5_0",    "a\\b",  "quo\"te", "AND",         "OR",     "NEAR(x", "star*",
    "^up",    "col:on", "a",      "ab",     "é",     "zz",     "report",      "draft",  "invoice", "the",
    "them",   "theme",  "there",  "ｔｈｅ", "q",     "x",      "xy",          "xyz",    "wxyz",    "garde",
};

const char* const apps[] = {"Text Editor", "Évolution", "Files", "Terminal"};

class ClipListingTest : public ClipStoreTest {
protected:
    // A history of `count` copies from the vocabulary in five kinds, from four applications or
    // none, at few distinct times (so that many entries share their rank), then pins, entries
    // moved to the trash, copies made again from another application, uses, edits and deletions,
    // all through the store.
    void fill(int count, unsigned seed) {
        std::mt19937 random(seed);
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const auto phrase = [&] {
            std::string text;
            for (int words = 1 + pick(5); words > 0; --words) {
                if (!text.empty()) text += pick(6) == 0 ? "\n" : " ";
                text += vocabulary[pick(static_cast<int>(std::size(vocabulary)))];
            }
            return text;
        };
        const auto source = [&]() -> std::optional<SourceApp> {
            const int appCount = static_cast<int>(std::size(apps));
            const int app = pick(appCount + 1);
            if (app == appCount) return std::nullopt;
            return SourceApp{"org.example.app" + std::to_string(app), apps[app]};
        };

        std::vector<ClipSnapshot> copied;
        for (int i = 0; i < count; ++i) {
            ClipSnapshot snapshot;
            switch (pick(20)) {
            case 0:
                snapshot = ClipSnapshot{{{rep(PasteboardType::png, "png " + std::to_string(i))}}};
                break;
            case 1:
            case 2:
                snapshot = ClipSnapshot{{{rep(PasteboardType::fileURL, "file:///tmp/" + std::to_string(i) + ".txt")}}};
                break;
            case 3:
                snapshot = text("https://example.org/" + std::to_string(i) + "/" + vocabulary[pick(10)]);
                break;
            case 4:
                snapshot = text("#" + std::to_string(100000 + i % 899999));
                break;
            default:
                snapshot = text(phrase() + (pick(3) == 0 ? " #" + std::to_string(i) : ""));
            }
            if (store->insert(snapshot, source(), at(1000 + pick(120))).outcome != InsertResult::Outcome::skipped) {
                copied.push_back(snapshot);
            }
        }

        std::vector<ClipID> ids;
        for (const auto& item : store->items("", ClipFilter::all, -1)) ids.push_back(item.id);
        const auto some = [&](int share) {
            std::vector<ClipID> chosen;
            for (const auto id : ids) {
                if (pick(100) < share) chosen.push_back(id);
            }
            return chosen;
        };
        store->setPinned(some(5), true);
        store->trash(some(5), std::nullopt);
        for (int again = 0; again < count / 20; ++again) {
            store->insert(copied[pick(static_cast<int>(copied.size()))], source(), at(1000 + pick(130)));
        }
        for (const auto id : some(5)) store->markUsed(id, at(1000 + pick(130)));
        for (const auto id : some(3)) {
            // An edit that repeats another entry's text merges that entry into the edited one.
            if (scalar("SELECT COUNT(*) FROM items WHERE id = " + std::to_string(id)) == 1) {
                store->replaceText(id, phrase(), at(1000 + pick(130)));
            }
        }
        for (const auto id : some(2)) store->deleteItem(id);
    }

    // The same history as an older build keeps it, for the older listing.
    SQLiteDatabase& older() {
        if (!older_) {
            test::copyWithoutHistoryIndexes(raw(), dir / "older.sqlite");
            older_ = std::make_unique<SQLiteDatabase>((dir / "older.sqlite").string());
        }
        return *older_;
    }

    std::vector<ClipID> idsOf(const std::vector<ClipItem>& items) {
        std::vector<ClipID> ids;
        for (const auto& item : items) ids.push_back(item.id);
        return ids;
    }

    // Every plan, and the store with the plan it chooses, against the older listing; the whole
    // items are compared, and their ids again for a readable message.
    void expectEveryPlanAsBefore(const std::vector<std::string>& queries, const std::vector<std::int64_t>& limits) {
        for (const auto& query : queries) {
            for (const auto filter : allClipFilters) {
                for (const auto limit : limits) {
                    SCOPED_TRACE("query \"" + query + "\", filter " + std::string(rawValue(filter)) + ", limit " +
                                 std::to_string(limit));
                    const auto expected = test::olderListing(older(), query, filter, limit);
                    const ClipListing listing(query, filter, limit);
                    for (const auto plan : {ListingPlan::newestFirst, ListingPlan::matchesFirst, ListingPlan::wholeTable}) {
                        const auto listed = listing.items(raw(), plan);
                        EXPECT_EQ(idsOf(listed), idsOf(expected)) << "plan " << int(plan);
                        EXPECT_TRUE(listed == expected) << "plan " << int(plan);
                    }
                    EXPECT_TRUE(store->items(query, filter, limit) == expected) << "chosen plan";
                }
            }
        }
    }

private:
    std::unique_ptr<SQLiteDatabase> older_;
};

// Words of three characters and more, shorter ones (which trigrams say nothing about), words that
// occur nowhere, LIKE's escapes, the trigram query's special characters, folding, the source
// application's name, and searches of many words.
const std::vector<std::string> queries{
    "",
    "   ",
    "garden",
    "GARDEN",
    "gärten",
    "gartEn",
    "ｇａｒｄｅｎ",
    "garde n",
    "cafe",
    "strasse",
    "STRASSE",
    "日本語",
    "日本",
    "本",
    "🙂",
    "🙂🙃",
    "50%",
    "%",
    "5_0",
    "_",
    "\\",
    "a\\b",
    "quo\"te",
    "\"",
    "\"\"",
    "AND",
    "and or",
    "NEAR(x",
    "star*",
    "*",
    "^up",
    "col:on",
    "a",
    "ab",
    "é",
    "zz",
    "q x",
    "the",
    "them",
    "the them theme there",
    "report draft invoice the garden",
    "report draft invoice the garden cafe strasse them theme there",
    "editor",
    "evolution report",
    "files",
    "example.org",
    "https",
    "#1000",
    "#10",
    "png",
    "image",
    "zebra",
    "gardenx",
    "xgarden",
    "ardenga",
    "a\nb",
    std::string("ab\0cd", 5),
    std::string(300, 'x'),
};

TEST_F(ClipListingTest, EveryPlanListsWhatTheOlderListingListedInItsOrder) {
    fill(1'500, 20'240'601);
    ASSERT_GT(scalar("SELECT COUNT(*) FROM items WHERE trash_batch IS NOT NULL"), 0);
    ASSERT_GT(scalar("SELECT COUNT(*) FROM items WHERE pinned = 1 AND trash_batch IS NULL"), 0);
    ASSERT_GT(scalar("SELECT COUNT(*) FROM (SELECT 1 FROM items WHERE trash_batch IS NULL GROUP BY pinned, last_at "
                     "HAVING COUNT(*) > 5)"),
              10)
        << "the history should hold many entries of equal rank";
    expectEveryPlanAsBefore(queries, {1, 7, 40, 2'000});
}

TEST_F(ClipListingTest, ASmallHistoryListsAsBeforeToo) {
    fill(60, 7);
    expectEveryPlanAsBefore(queries, {3, 2'000});
}

// What an older build of the store sends: the same statements, without any knowledge of the
// indexes. The triggers keep the search index and the totals in step.
TEST_F(ClipListingTest, ChangesMadeByAnOlderBuildAreSearchedAsBefore) {
    fill(400, 99);
    auto& olderBuild = raw();
    olderBuild.execute(ClipStore::schemaSQL());
    olderBuild.transaction([&] {
        auto item = olderBuild.prepare("INSERT INTO items (hash, kind, title, search, source_bundle, source_name, "
                                       "first_at, last_at,\n    byte_size, img_w, img_h, file_count, thumb)\n"
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < 30; ++i) {
            const std::string title = "older build garden " + std::to_string(i);
            item.bind({"older" + std::to_string(i), "text", title, title + "\nzeta editor", "org.z", "Zeta Editor",
                       2000.0 + i, 2000.0 + i, 20, Statement::Null{}, Statement::Null{}, 0, Statement::Null{}})
                .step();
        }
    });
    // A copy again: new search text (another source), new time and size, out of the trash.
    olderBuild.execute("UPDATE items SET last_at = 3000, copy_count = copy_count + 1, source_bundle = NULL,\n"
                       "    source_name = NULL, search = 'garden again\n', byte_size = 12, trash_batch = NULL "
                       "WHERE id IN (SELECT id FROM items ORDER BY id LIMIT 40)");
    // An edit, a use, pins, the trash and deletions.
    olderBuild.execute("UPDATE items SET hash = 'edited', kind = 'text', title = 'edited', search = 'edited "
                       "theme\n', last_at = 2500, byte_size = 6,\n    img_w = NULL, img_h = NULL, file_count = 0, "
                       "thumb = NULL WHERE id = (SELECT MAX(id) FROM items WHERE search LIKE '%garden%')");
    olderBuild.execute("UPDATE items SET last_at = 2600, copy_count = copy_count + 1 WHERE id % 7 = 0");
    olderBuild.execute("UPDATE items SET pinned = 1 WHERE id % 11 = 0");
    olderBuild.execute("UPDATE items SET trash_batch = 9 WHERE trash_batch IS NULL AND id % 13 = 0");
    olderBuild.execute("DELETE FROM reps WHERE item_id IN (SELECT id FROM items WHERE id % 5 = 0);\n"
                       "DELETE FROM items WHERE id % 5 = 0");
    // Its opening and clearing: the schema batch, the trash emptied, the unpinned entries deleted,
    // the file compacted.
    olderBuild.execute(ClipStore::schemaSQL());
    olderBuild.execute("DELETE FROM items WHERE trash_batch = 9");
    olderBuild.execute("DELETE FROM reps WHERE item_id IN (SELECT id FROM items WHERE pinned = 0 AND trash_batch IS "
                       "NULL AND id % 3 = 0);\nDELETE FROM items WHERE pinned = 0 AND trash_batch IS NULL AND id % 3 = "
                       "0;");
    olderBuild.execute("PRAGMA wal_checkpoint(TRUNCATE); VACUUM;");

    expectEveryPlanAsBefore({"garden", "older build", "zeta", "again", "edited theme", "theme", "them", "ga", "zz", ""},
                            {5, 2'000});
    EXPECT_EQ(store->stats(), (StoreStats{scalar("SELECT COUNT(*) FROM items WHERE trash_batch IS NULL"),
                                          scalar("SELECT SUM(byte_size) FROM items WHERE trash_batch IS NULL"),
                                          scalar("SELECT SUM(pinned) FROM items WHERE trash_batch IS NULL")}));
}

// The plan follows the history: a rare word or none is looked up, a common word is walked to, a
// rare one too short to look up is searched for in the whole table, and a filter alone or a history
// shorter than the sample is always walked.
TEST_F(ClipListingTest, RareWordsAreLookedUpAndCommonOnesWalkedTo) {
    raw().transaction([&] {
        auto item = raw().prepare("INSERT INTO items (hash, kind, title, search, first_at, last_at, byte_size) "
                                  "VALUES (?, 'text', '', ?, ?, ?, 1)");
        for (int i = 0; i < 3 * ClipListing::sampleSize; ++i) {
            std::string search = "common entry " + std::to_string(i);
            if (i % 2 == 0) search += " even";
            if (i % 1000 == 7) search += " seldom";
            item.bind({std::to_string(i), search + "\n", double(i), double(i)}).step();
        }
    });
    struct Case {
        const char* query;
        ClipFilter filter;
        ListingPlan expected;
    };
    for (const auto& c : std::vector<Case>{
             {"seldom", ClipFilter::all, ListingPlan::matchesFirst},
             {"nowhere", ClipFilter::all, ListingPlan::matchesFirst},
             {"entry seldom", ClipFilter::all, ListingPlan::matchesFirst},
             {"even seldom", ClipFilter::all, ListingPlan::matchesFirst},
             {"common", ClipFilter::all, ListingPlan::newestFirst},
             {"even", ClipFilter::all, ListingPlan::newestFirst},
             {"even 2", ClipFilter::all, ListingPlan::newestFirst},
             {"e", ClipFilter::all, ListingPlan::newestFirst},
             {"se", ClipFilter::all, ListingPlan::wholeTable},
             {"zq", ClipFilter::all, ListingPlan::wholeTable},
             {"common", ClipFilter::images, ListingPlan::matchesFirst},
             {"", ClipFilter::all, ListingPlan::newestFirst},
             {"", ClipFilter::images, ListingPlan::newestFirst},
         }) {
        EXPECT_EQ(ClipListing(c.query, c.filter, 2000).plan(raw()), c.expected) << c.query << " " << rawValue(c.filter);
    }
    raw().execute("DELETE FROM items WHERE id > " + std::to_string(ClipListing::sampleSize - 1));
    EXPECT_EQ(ClipListing("seldom", ClipFilter::all, 2000).plan(raw()), ListingPlan::newestFirst);
    EXPECT_EQ(ClipListing("zq", ClipFilter::all, 2000).plan(raw()), ListingPlan::newestFirst);
}

} // namespace
} // namespace ostrel
