// The history store's hot paths: storing a copy, listing with and without search, rebuilding a
// snapshot and the statistics. Each benchmark times every operation on its own and reports
// operations per second with the median (p50) and 99th-percentile (p99) latency in microseconds.
// The "RawSQLite" benchmarks run the same SQL through the bare SQLite C API as the peer reference;
// the "Older" ones run the listing and the statistics as the store did before it had indexes of its
// own (one statement, a full scan and a sort) on a copy of the same history without them, so that
// each search is timed both ways in the same run.
#include "OlderListing.h"
#include "TemporaryDirectory.h"
#include "clip/ClipClassifier.h"
#include "clip/ClipStore.h"
#include "clip/PasteboardType.h"
#include "image/VipsRuntime.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <vips/vips.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

namespace ostrel {
namespace {

using Clock = std::chrono::steady_clock;

// Times each operation and reports the rate and the latency percentiles as counters.
class Latencies {
public:
    template <typename Operation>
    void time(benchmark::State& state, Operation&& operation) {
        const auto start = Clock::now();
        operation();
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        samples_.push_back(seconds);
    }

    void report(benchmark::State& state) {
        if (samples_.empty()) return;
        std::sort(samples_.begin(), samples_.end());
        const auto at = [&](double q) {
            return samples_[std::min(samples_.size() - 1, static_cast<std::size_t>(q * double(samples_.size())))];
        };
        double total = 0;
        for (const double s : samples_) total += s;
        state.counters["ops/s"] = double(samples_.size()) / total;
        state.counters["p50_us"] = at(0.50) * 1e6;
        state.counters["p99_us"] = at(0.99) * 1e6;
    }

private:
    std::vector<double> samples_;
};

const char* const vocabulary[] = {
    "report",  "draft",   "meeting", "invoice", "budget", "travel",  "project", "release", "kernel", "update",
    "address", "phone",   "number",  "review",  "design", "summary", "notes",   "agenda",  "linux",  "server",
    "client",  "payment", "order",   "photo",   "music",  "recipe",  "garden",  "ticket",  "hotel",  "flight",
};

// A 200-byte text made of vocabulary words and a serial number, so that every one is new.
std::string sentence(std::mt19937& random, std::int64_t serial) {
    std::string text = "#";
    text += std::to_string(serial);
    while (text.size() < 200) {
        text += ' ';
        text += vocabulary[random() % std::size(vocabulary)];
    }
    text.resize(200);
    return text;
}

ClipSnapshot textSnapshot(std::string text) {
    return ClipSnapshot{{{ClipRepresentation{std::string(PasteboardType::plainText), toBytes(text)}}}};
}

// A PNG of random pixels, about 2 MB: incompressible, so its file is as large as its pixels.
Bytes randomPNG() {
    if (!startVips()) throw std::runtime_error("libvips failed to start");
    const int side = 836; // 836 × 836 × 3 bytes ≈ 2 MB
    std::vector<std::uint8_t> pixels(std::size_t(side) * side * 3);
    std::mt19937 random(42);
    for (auto& p : pixels) p = std::uint8_t(random());
    VipsImage* image = vips_image_new_from_memory(pixels.data(), pixels.size(), side, side, 3, VIPS_FORMAT_UCHAR);
    void* buffer = nullptr;
    std::size_t length = 0;
    const int failed = vips_pngsave_buffer(image, &buffer, &length, "compression", 1, nullptr);
    g_object_unref(image);
    if (failed != 0) throw std::runtime_error("PNG encoding failed");
    Bytes png(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    g_free(buffer);
    return png;
}

// The PNG with a text chunk holding `serial` before its end chunk: a different copy of the same picture.
Bytes withSerial(const Bytes& png, std::int64_t serial) {
    std::string body = "tEXtComment";
    body += '\0';
    body += std::to_string(serial);
    const auto bigEndian = [](std::uint32_t value) {
        return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    };
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    const std::string chunk = bigEndian(std::uint32_t(body.size() - 4)) + body + bigEndian(std::uint32_t(crc));

    Bytes result(png.size() + chunk.size());
    const auto end = png.size() - 12; // the IEND chunk is the last 12 bytes
    std::copy(png.begin(), png.begin() + std::ptrdiff_t(end), result.begin());
    std::copy(chunk.begin(), chunk.end(), result.begin() + std::ptrdiff_t(end));
    std::copy(png.begin() + std::ptrdiff_t(end), png.end(), result.begin() + std::ptrdiff_t(end + chunk.size()));
    return result;
}

// A store filled with `count` text entries, made once per size and kept for every benchmark, and
// the same history without the store's own indexes, made on first use.
struct FilledStore {
    test::TemporaryDirectory folder;
    std::unique_ptr<ClipStore> store;
    ClipID textID = 0;
    ClipID imageID = 0;
    std::unique_ptr<SQLiteDatabase> older;

    std::filesystem::path olderPath() const { return folder / "older.sqlite"; }

    SQLiteDatabase& olderHistory() {
        if (!older) {
            SQLiteDatabase current((folder / "history.sqlite").string());
            test::copyWithoutHistoryIndexes(current, olderPath());
            older = std::make_unique<SQLiteDatabase>(olderPath().string());
        }
        return *older;
    }
};

FilledStore& filled(std::int64_t count) {
    static std::map<std::int64_t, std::unique_ptr<FilledStore>> stores;
    auto& slot = stores[count];
    if (!slot) {
        slot = std::make_unique<FilledStore>();
        slot->store = std::make_unique<ClipStore>(slot->folder.path());
        std::mt19937 random(7);
        for (std::int64_t i = 0; i < count; ++i) {
            const auto result = slot->store->insert(textSnapshot(sentence(random, i)),
                                                    SourceApp{"org.gnome.TextEditor", "Text Editor"},
                                                    dateFromSeconds(1.0e9 + double(i)));
            if (i == count / 2) slot->textID = result.id;
        }
        const ClipSnapshot image{{{ClipRepresentation{std::string(PasteboardType::png), withSerial(randomPNG(), -1)}}}};
        slot->imageID = slot->store->insert(image, std::nullopt, dateFromSeconds(1.0e9)).id;
    }
    return *slot;
}

void BM_InsertText200Bytes(benchmark::State& state) {
    test::TemporaryDirectory folder;
    ClipStore store(folder.path());
    std::mt19937 random(1);
    Latencies latencies;
    std::int64_t serial = 0;
    for (auto _ : state) {
        auto snapshot = textSnapshot(sentence(random, serial));
        latencies.time(state, [&] {
            const SourceApp source{"org.a.A", "Alpha"};
            benchmark::DoNotOptimize(store.insert(snapshot, source, dateFromSeconds(double(serial))));
        });
        ++serial;
    }
    latencies.report(state);
}
BENCHMARK(BM_InsertText200Bytes)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);

// The same two rows written through the bare C API into a database with the store's schema, in one
// immediate transaction: what storing a copy costs without classifying and hashing it.
void BM_RawSQLiteInsertText200Bytes(benchmark::State& state) {
    test::TemporaryDirectory folder;
    { ClipStore schema(folder.path()); }
    sqlite3* db = nullptr;
    sqlite3_open_v2((folder.path() / "history.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    std::mt19937 random(1);
    Latencies latencies;
    std::int64_t serial = 0;
    for (auto _ : state) {
        const auto text = sentence(random, serial);
        const auto hash = std::to_string(serial);
        latencies.time(state, [&] {
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_stmt* find = nullptr;
            sqlite3_prepare_v2(db, "SELECT id FROM items WHERE hash = ?", -1, &find, nullptr);
            sqlite3_bind_text(find, 1, hash.c_str(), -1, SQLITE_TRANSIENT);
            benchmark::DoNotOptimize(sqlite3_step(find));
            sqlite3_finalize(find);
            sqlite3_stmt* item = nullptr;
            sqlite3_prepare_v2(db,
                               "INSERT INTO items (hash, kind, title, search, source_bundle, source_name, first_at, "
                               "last_at, byte_size) VALUES (?, 'text', ?, ?, 'org.a.A', 'Alpha', ?, ?, 200)",
                               -1, &item, nullptr);
            sqlite3_bind_text(item, 1, hash.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(item, 2, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(item, 3, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(item, 4, double(serial));
            sqlite3_bind_double(item, 5, double(serial));
            sqlite3_step(item);
            sqlite3_finalize(item);
            sqlite3_stmt* rep = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO reps (item_id, item_index, position, type, data, file) "
                                   "VALUES (?, 0, 0, 'public.utf8-plain-text', ?, NULL)", -1, &rep, nullptr);
            sqlite3_bind_int64(rep, 1, sqlite3_last_insert_rowid(db));
            sqlite3_bind_blob(rep, 2, text.data(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_step(rep);
            sqlite3_finalize(rep);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        });
        ++serial;
    }
    sqlite3_close(db);
    latencies.report(state);
}
BENCHMARK(BM_RawSQLiteInsertText200Bytes)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);

void BM_InsertImage2MB(benchmark::State& state) {
    test::TemporaryDirectory folder;
    ClipStore store(folder.path());
    const Bytes png = randomPNG();
    Latencies latencies;
    std::int64_t serial = 0;
    state.counters["bytes"] = double(png.size());
    for (auto _ : state) {
        const ClipSnapshot snapshot{{{ClipRepresentation{std::string(PasteboardType::png), withSerial(png, serial)}}}};
        latencies.time(state, [&] {
            benchmark::DoNotOptimize(store.insert(snapshot, std::nullopt, dateFromSeconds(double(serial))));
        });
        ++serial;
    }
    const auto images = store.items("", ClipFilter::images, 2000);
    if (std::int64_t(images.size()) != serial || !images.front().thumbnail || !images.front().imageWidth) {
        state.SkipWithError("the copies were not stored as distinct images with a size and a thumbnail");
    }
    latencies.report(state);
}
BENCHMARK(BM_InsertImage2MB)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// The classifier's share of storing the image: reading its size and making its thumbnail.
void BM_SummarizeImage2MB(benchmark::State& state) {
    const ClipSnapshot snapshot{{{ClipRepresentation{std::string(PasteboardType::png), randomPNG()}}}};
    Latencies latencies;
    for (auto _ : state) {
        latencies.time(state, [&] { benchmark::DoNotOptimize(ClipClassifier::summarize(snapshot)); });
    }
    latencies.report(state);
}
BENCHMARK(BM_SummarizeImage2MB)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// The searches of the listing over the bench's history: 200-byte texts of 25 words from a
// vocabulary of 30 and a serial number "#n".
struct Search {
    const char* query;
    ClipFilter filter = ClipFilter::all;
};
const Search noWords{""};
const Search commonWord{"garden"};             // about 60% of the entries
const Search twoWords{"garden invoice"};       // about 36%
const Search fiveWords{"hotel flight garden invoice budget"}; // about 6%
const Search rareWord{"4242"};                 // 20 entries
const Search noMatch{"zebra"};                 // none
const Search shortRareWord{"zq"};              // none, and too short for trigrams
const Search imagesOnly{"", ClipFilter::images}; // one entry

void BM_Items(benchmark::State& state, Search search) {
    auto& fixture = filled(state.range(0));
    Latencies latencies;
    std::size_t listed = 0;
    for (auto _ : state) {
        latencies.time(state,
                       [&] { listed = fixture.store->items(search.query, search.filter, 2000).size(); });
    }
    state.counters["listed"] = double(listed);
    latencies.report(state);
}

void BM_OlderItems(benchmark::State& state, Search search) {
    auto& fixture = filled(state.range(0));
    auto& older = fixture.olderHistory();
    Latencies latencies;
    std::size_t listed = 0;
    for (auto _ : state) {
        latencies.time(state,
                       [&] { listed = test::olderListing(older, search.query, search.filter, 2000).size(); });
    }
    state.counters["listed"] = double(listed);
    latencies.report(state);
}

#define OSTREL_LISTING_BENCHMARKS(name, search)                                                                   \
    BENCHMARK_CAPTURE(BM_Items, name, search)                                                                     \
        ->Arg(100'000)                                                                                            \
        ->UseManualTime()                                                                                         \
        ->MinTime(2.0)                                                                                            \
        ->Unit(benchmark::kMillisecond);                                                                          \
    BENCHMARK_CAPTURE(BM_OlderItems, name, search)                                                                \
        ->Arg(100'000)                                                                                            \
        ->UseManualTime()                                                                                         \
        ->MinTime(2.0)                                                                                            \
        ->Unit(benchmark::kMillisecond)

BENCHMARK_CAPTURE(BM_Items, noWords, noWords)->Arg(10'000)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Items, twoWords, twoWords)->Arg(10'000)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
OSTREL_LISTING_BENCHMARKS(noWords, noWords);
OSTREL_LISTING_BENCHMARKS(commonWord, commonWord);
OSTREL_LISTING_BENCHMARKS(twoWords, twoWords);
OSTREL_LISTING_BENCHMARKS(fiveWords, fiveWords);
OSTREL_LISTING_BENCHMARKS(rareWord, rareWord);
OSTREL_LISTING_BENCHMARKS(noMatch, noMatch);
OSTREL_LISTING_BENCHMARKS(shortRareWord, shortRareWord);
OSTREL_LISTING_BENCHMARKS(imagesOnly, imagesOnly);

// The listing's statement for two words through the bare C API: prepared, bound, stepped and read
// column by column, as the store does, with none of the store's own work around it.
void BM_RawSQLiteItems(benchmark::State& state) {
    auto& fixture = filled(state.range(0));
    sqlite3* db = nullptr;
    sqlite3_open_v2((fixture.folder.path() / "history.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char* sql = "SELECT id, kind, title, source_bundle, source_name, first_at, last_at, copy_count, byte_size,\n"
                      "    img_w, img_h, file_count, thumb, pinned\n"
                      "FROM items WHERE trash_batch IS NULL AND search LIKE ? ESCAPE '\\' AND search LIKE ? "
                      "ESCAPE '\\' ORDER BY pinned DESC, last_at DESC LIMIT ?";
    Latencies latencies;
    std::size_t listed = 0;
    for (auto _ : state) {
        latencies.time(state, [&] {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            sqlite3_bind_text(stmt, 1, "%garden%", -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, "%invoice%", -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 3, 2000);
            listed = 0;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < 14; ++c) benchmark::DoNotOptimize(sqlite3_column_blob(stmt, c));
                ++listed;
            }
            sqlite3_finalize(stmt);
        });
    }
    sqlite3_close(db);
    state.counters["listed"] = double(listed);
    latencies.report(state);
}
BENCHMARK(BM_RawSQLiteItems)->Arg(10'000)->Arg(100'000)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

void BM_Snapshot(benchmark::State& state, bool image) {
    auto& fixture = filled(10'000);
    const ClipID id = image ? fixture.imageID : fixture.textID;
    Latencies latencies;
    for (auto _ : state) {
        latencies.time(state, [&] { benchmark::DoNotOptimize(fixture.store->snapshot(id)); });
    }
    latencies.report(state);
}
BENCHMARK_CAPTURE(BM_Snapshot, text200Bytes, false)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Snapshot, image2MB, true)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Stats(benchmark::State& state) {
    auto& fixture = filled(state.range(0));
    Latencies latencies;
    for (auto _ : state) {
        latencies.time(state, [&] { benchmark::DoNotOptimize(fixture.store->stats()); });
    }
    latencies.report(state);
}
BENCHMARK(BM_Stats)->Arg(10'000)->Arg(100'000)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

void BM_OlderStats(benchmark::State& state) {
    auto& older = filled(state.range(0)).olderHistory();
    Latencies latencies;
    for (auto _ : state) {
        latencies.time(state, [&] {
            auto statement = older.prepare("SELECT COUNT(*), COALESCE(SUM(byte_size), 0), COALESCE(SUM(pinned), 0) "
                                           "FROM items WHERE trash_batch IS NULL");
            statement.step();
            benchmark::DoNotOptimize(statement.row().int64(1));
        });
    }
    latencies.report(state);
}
BENCHMARK(BM_OlderStats)->Arg(100'000)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

// What the store's indexes take on disk beside the history (the database without them): bytes of
// each, from SQLite's page statistics. Reported as counters; the timing means nothing.
void BM_IndexDisk(benchmark::State& state) {
    auto& fixture = filled(state.range(0));
    fixture.olderHistory();
    SQLiteDatabase current((fixture.folder / "history.sqlite").string());
    auto bytes = [&](const char* condition) {
        auto statement = current.prepare(std::string("SELECT COALESCE(SUM(pgsize), 0) FROM dbstat WHERE ") + condition);
        statement.step();
        return double(statement.row().int64(0));
    };
    double listing = 0;
    double search = 0;
    for (auto _ : state) {
        listing = bytes("name = 'items_live'");
        search = bytes("name GLOB 'items_search*' OR name = 'items_totals'");
    }
    const double history = double(std::filesystem::file_size(fixture.olderPath()));
    state.counters["history_MB"] = history / 1e6;
    state.counters["listing_MB"] = listing / 1e6;
    state.counters["search_totals_MB"] = search / 1e6;
    state.counters["extra_pct"] = 100.0 * (listing + search) / history;
}
BENCHMARK(BM_IndexDisk)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Opening a history that an older build left, which gains the indexes in one transaction: once per
// history, on the store's own thread.
void BM_OpenAddingIndexes(benchmark::State& state) {
    auto& fixture = filled(state.range(0));
    fixture.olderHistory();
    Latencies latencies;
    for (auto _ : state) {
        test::TemporaryDirectory folder;
        std::filesystem::copy_file(fixture.olderPath(), folder / "history.sqlite");
        latencies.time(state, [&] { ClipStore store(folder.path()); });
    }
    latencies.report(state);
}
BENCHMARK(BM_OpenAddingIndexes)->Arg(100'000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ostrel

BENCHMARK_MAIN();
