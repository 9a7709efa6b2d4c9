/*
 * Builds clipboard content for the ClipStore tests and reads the outcome back in two ways: through
 * the store's own calls, and straight from its tables and blob folder. Content goes in through
 * insert, which checks the outcome and hands back the id; scalar, textOf and referencedFiles run
 * SQL on the second connection, so they see what the store has committed. That connection opens on
 * first use and stays open across reopen.
 */
#pragma once

#include "TemporaryDirectory.h"
#include "clip/ClipStore.h"
#include "clip/PasteboardType.h"
#include "clip/SQLiteDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace ostrel {

// A store in a fresh folder, with a second connection to look into the database and to inject
// failures the way another process could (a held write lock, a trigger).
class ClipStoreTest : public ::testing::Test {
protected:
    ClipStoreTest() : store(std::make_unique<ClipStore>(dir.path())) {}

    static ClipRepresentation rep(std::string_view type, std::string_view data) {
        return {std::string(type), toBytes(data)};
    }
    static ClipRepresentation rep(std::string_view type, Bytes data) { return {std::string(type), std::move(data)}; }
    static ClipSnapshot text(std::string_view plain) { return ClipSnapshot{{{rep(PasteboardType::plainText, plain)}}}; }
    static Bytes bytes(std::size_t count, std::uint8_t fill = 0x5a) { return Bytes(count, fill); }
    static Date at(double seconds) { return dateFromSeconds(seconds); }
    static SourceApp app(std::string bundle, std::string name) { return SourceApp{std::move(bundle), std::move(name)}; }

    ClipID insert(const ClipSnapshot& snapshot, double seconds = 1000, std::optional<SourceApp> source = {}) {
        const auto result = store->insert(snapshot, source, at(seconds));
        EXPECT_NE(result.outcome, InsertResult::Outcome::skipped);
        return result.id;
    }
    ClipID insertText(std::string_view plain, double seconds = 1000) { return insert(text(plain), seconds); }

    // A second connection to the store's database.
    SQLiteDatabase& raw() {
        if (!raw_) raw_ = std::make_unique<SQLiteDatabase>((dir / "history.sqlite").string());
        return *raw_;
    }

    std::int64_t scalar(const std::string& sql) {
        auto statement = raw().prepare(sql);
        EXPECT_TRUE(statement.step()) << sql;
        return statement.row().int64(0);
    }
    std::optional<std::string> textOf(const std::string& sql) {
        auto statement = raw().prepare(sql);
        if (!statement.step()) return std::nullopt;
        return statement.row().text(0);
    }

    std::set<std::string> blobFiles() const {
        std::set<std::string> names;
        // directory_iterator throws if the blob folder is missing, so a test that removes the
        // folder must have it made again before calling this.
        for (const auto& entry : std::filesystem::directory_iterator(dir / "blobs")) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    std::set<std::string> referencedFiles() {
        std::set<std::string> names;
        // file is NULL for a representation that has none; leaving those rows out is what makes
        // the dereference below valid.
        auto statement = raw().prepare("SELECT file FROM reps WHERE file IS NOT NULL");
        while (statement.step()) names.insert(*statement.row().text(0));
        return names;
    }

    std::vector<ClipID> listedIDs(std::string_view query = "", ClipFilter filter = ClipFilter::all) {
        std::vector<ClipID> ids;
        for (const auto& item : store->items(query, filter, 2000)) ids.push_back(item.id);
        return ids;
    }

    void reopen() {
        // Without the reset, make_unique would open the new store while the old one still had the
        // database open.
        store.reset();
        store = std::make_unique<ClipStore>(dir.path());
    }

    // Declared before store and raw_: the constructor needs its path, and destruction in reverse
    // order closes both connections before the folder object goes.
    test::TemporaryDirectory dir;
    std::unique_ptr<ClipStore> store;

private:
    std::unique_ptr<SQLiteDatabase> raw_;
};

} // namespace ostrel
