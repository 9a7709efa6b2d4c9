#include "memory/PathText.h"
#include "memory/SystemMemory.h"
#include "text/Normalization.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace ostrel {
namespace {

constexpr std::string_view appMarker = ".app/";
constexpr std::string_view helperMarker = ".app.bundle/";
constexpr std::string_view helperSuffix = ".app.bundle";

// One application's processes while the samples are folded.
struct Bucket {
    std::uint64_t bytes = 0;
    std::uint64_t out = 0;
    int count = 0;
    std::string key;
    std::optional<Date> started;
    std::vector<ProcessID> ids;
};

std::string removingAll(std::string text, std::string_view piece) {
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) text.erase(at, piece.size());
    return text;
}

// The application bundle a sample runs from, with the application's name: the one the desktop names
// for it, else the path up to the first ".app/" (else ".app.bundle/") of its executable.
struct BundleOf {
    std::string path;
    std::string name;
};

std::optional<BundleOf> bundleOf(const ProcessSample& sample) {
    if (sample.app) return BundleOf{sample.app->path, sample.app->name};
    std::string_view marker = appMarker;
    auto at = sample.path.find(appMarker);
    if (at == std::string::npos) {
        marker = helperMarker;
        at = sample.path.find(helperMarker);
    }
    if (at == std::string::npos) return std::nullopt;
    std::string path = sample.path.substr(0, at + marker.size() - 1);
    std::string name = removingAll(removingAll(std::string(lastPathComponent(path)), helperSuffix), ".app");
    return BundleOf{std::move(path), std::move(name)};
}

} // namespace

std::vector<AppUsage> SystemMemory::group(const std::vector<ProcessSample>& samples, const IdleTracker* idle, Date now) {
    // Buckets by name in composed form, so that canonically equal names share one; each remembers the
    // name as it was first seen.
    std::unordered_map<std::string, std::pair<std::string, Bucket>> buckets;
    std::vector<AppUsage> singles;
    for (const ProcessSample& sample : samples) {
        auto bundle = bundleOf(sample);
        if (!bundle) {
            AppUsage row;
            row.key = "pid:" + std::to_string(sample.pid);
            row.name = std::string(lastPathComponent(sample.path));
            row.detail = describe(sample.arguments);
            row.bytes = sample.footprint;
            row.outOfRAM = sample.outOfRAM();
            row.processCount = 1;
            row.pid = sample.pid;
            row.startedAt = sample.startedAt;
            if (idle != nullptr) row.idleSince = idle->idleSince(sample.cpu().id(), now);
            singles.push_back(std::move(row));
            continue;
        }
        auto& [name, bucket] = buckets.try_emplace(composedForm(bundle->name), bundle->name, Bucket{}).first->second;
        bucket.bytes += sample.footprint;
        bucket.out += sample.outOfRAM();
        bucket.count += 1;
        bucket.ids.push_back(sample.cpu().id());
        // The last application path seen names the group; a helper's path only while there is none.
        if (bucket.key.empty() || !bundle->path.ends_with(helperSuffix)) bucket.key = std::move(bundle->path);
        if (sample.startedAt && (!bucket.started || *sample.startedAt < *bucket.started)) bucket.started = sample.startedAt;
    }

    std::vector<AppUsage> rows;
    rows.reserve(buckets.size() + singles.size());
    for (auto& [composed, entry] : buckets) {
        auto& [name, bucket] = entry;
        AppUsage row;
        row.isAppBundle = !bucket.key.ends_with(helperSuffix);
        row.key = std::move(bucket.key);
        row.name = std::move(name);
        row.bytes = bucket.bytes;
        row.outOfRAM = bucket.out;
        row.processCount = bucket.count;
        row.startedAt = bucket.started;
        if (idle != nullptr) row.idleSince = idle->idleSince(bucket.ids, now);
        rows.push_back(std::move(row));
    }
    std::move(singles.begin(), singles.end(), std::back_inserter(rows));

    // Names compare by code point of their composed form: UTF-8 bytes sort in code point order.
    std::vector<std::string> sortNames;
    sortNames.reserve(rows.size());
    for (const auto& row : rows) sortNames.push_back(composedForm(row.name));
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (rows[a].outOfRAM != rows[b].outOfRAM) return rows[a].outOfRAM > rows[b].outOfRAM;
        return sortNames[a] < sortNames[b];
    });
    std::vector<AppUsage> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t i : order) sorted.push_back(std::move(rows[i]));
    return sorted;
}

} // namespace ostrel
