#include "memory/SystemMemory.h"

#include "ForkedChild.h"
#include "TemporaryDirectory.h"
#include "TemporarySwap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sys/mman.h>
#include <thread>

namespace ostrel {
namespace {

constexpr std::size_t MiB = 1024 * 1024;
constexpr std::size_t touched = 64 * MiB;

const ProcessSample* sampleOf(const std::vector<ProcessSample>& samples, pid_t pid) {
    const auto found = std::find_if(samples.begin(), samples.end(), [&](const auto& s) { return s.pid == pid; });
    return found == samples.end() ? nullptr : &*found;
}

// Fills 64 MiB with data that does not compress to nothing and asks the kernel to page it out.
// Reports 1 when it did, 2 when the kernel has no MADV_PAGEOUT, 3 when the memory was refused.
char touchAndPageOut() {
    void* memory = ::mmap(nullptr, touched, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return 3;
    auto* words = static_cast<std::uint64_t*>(memory);
    std::uint64_t x = 0x9E3779B97F4A7C15u;
    for (std::size_t i = 0; i < touched / sizeof x; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        words[i] = x;
    }
    return ::madvise(memory, touched, MADV_PAGEOUT) == 0 ? 1 : 2;
}

std::uint64_t mostOutOfRAM(const std::vector<ProcessSample>& samples) {
    std::uint64_t most = 0;
    for (const auto& s : samples) most = std::max(most, s.outOfRAM());
    return most;
}

TEST(SystemMemorySwapTest, AProcessWithSwappedOutMemoryRanksFirst) {
    if (::geteuid() != 0) GTEST_SKIP() << "enabling a temporary swap file needs root";
    test::TemporarySwap::removeLeftovers();
    SystemMemory memory;
    const std::uint64_t before = mostOutOfRAM(memory.processes());

    // The temporary folder may be a tmpfs, which holds no swap files; /var/tmp is on a disk.
    std::optional<test::TemporaryDirectory> folder;
    std::optional<test::TemporarySwap> swap;
    std::string refusals;
    for (const auto& parent : {std::filesystem::temp_directory_path(), std::filesystem::path("/var/tmp")}) {
        swap.reset();
        folder.emplace(parent);
        swap.emplace(folder->path(), 128 * MiB);
        if (swap->active()) break;
        refusals += "\n" + swap->failure();
    }
    if (!swap->active()) GTEST_SKIP() << "no temporary swap on this machine:" << refusals;

    test::ForkedChild child(touchAndPageOut);
    ASSERT_TRUE(child.ready()) << "the child did not report";
    if (child.report() == 2) GTEST_SKIP() << "this kernel has no MADV_PAGEOUT";
    ASSERT_EQ(child.report(), 1) << "the child could not map its memory";

    // Paging out is done when madvise returns, but the swap entries may still be on their way; wait
    // until most of the 64 MiB shows as out of RAM.
    std::vector<ProcessSample> samples;
    const ProcessSample* sample = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        samples = memory.processes();
        sample = sampleOf(samples, child.pid());
        if (sample != nullptr && sample->outOfRAM() >= touched * 3 / 4) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    ASSERT_NE(sample, nullptr);
    EXPECT_GE(sample->outOfRAM(), touched * 3 / 4) << "VmSwap of the child";
    EXPECT_LE(sample->outOfRAM(), touched + MiB);
    EXPECT_EQ(sample->footprint, sample->resident + sample->outOfRAM());
    EXPECT_GE(memory.swap().used, sample->outOfRAM());
    EXPECT_GE(memory.swap().total, 120 * MiB);

    const auto rows = SystemMemory::group(samples, nullptr, now());
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.pid == child.pid(); });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->outOfRAM, sample->outOfRAM());
    if (before < sample->outOfRAM()) {
        EXPECT_EQ(row, rows.begin()) << "first, ahead of " << rows.front().name;
    } else {
        // Something else had more out of RAM before the test began: nothing with less may come first.
        for (auto r = rows.begin(); r != row; ++r) EXPECT_GE(r->outOfRAM, row->outOfRAM) << r->name;
    }

    child.kill();
    EXPECT_TRUE(swap->remove()) << "the temporary swap is still enabled";
}

} // namespace
} // namespace ostrel
