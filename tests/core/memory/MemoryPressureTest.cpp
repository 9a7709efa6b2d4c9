/*
 * Checks how memory pressure is worked out, first step by step and then whole. Raw values and
 * kernel levels become a MemoryPressure, and Linux figures become a kernel level. Then a
 * SystemMemory reads a made-up /proc tree. The same SystemMemory stays in use while the files
 * beneath it change, so its answers must come from a new reading each time.
 */
#include "memory/MemoryPressure.h"
#include "memory/SystemMemory.h"

#include "ProcTree.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(MemoryPressureTest, RawValuesAndOrder) {
    EXPECT_EQ(memoryPressureFromRaw(0), MemoryPressure::normal);
    EXPECT_EQ(memoryPressureFromRaw(1), MemoryPressure::warning);
    EXPECT_EQ(memoryPressureFromRaw(2), MemoryPressure::critical);
    // Values outside 0 to 2 give no pressure at all, rather than the nearest one.
    EXPECT_EQ(memoryPressureFromRaw(3), std::nullopt);
    EXPECT_EQ(memoryPressureFromRaw(-1), std::nullopt);
    EXPECT_LT(MemoryPressure::normal, MemoryPressure::warning);
    EXPECT_LT(MemoryPressure::warning, MemoryPressure::critical);
}

TEST(MemoryPressureTest, KernelLevels) {
    // Unlike raw values, a level the kernel does not use still gets an answer: -1 and 0 count as
    // normal, 3 as the warning below it, and 8 and 100 as critical.
    const std::vector<std::pair<int, MemoryPressure>> cases{
        {-1, MemoryPressure::normal},  {0, MemoryPressure::normal},   {1, MemoryPressure::normal},
        {2, MemoryPressure::warning},  {3, MemoryPressure::warning},  {4, MemoryPressure::critical},
        {8, MemoryPressure::critical}, {100, MemoryPressure::critical},
    };
    for (const auto& [level, pressure] : cases) EXPECT_EQ(memoryPressureFromKernelLevel(level), pressure) << level;
}

// The Linux figures map onto the kernel's levels 1, 2 and 4 at these boundaries: a stall share of 10 %
// (some task for a warning, every task for critical) and 15 % or 5 % of the memory available.
TEST(MemoryPressureTest, LinuxFiguresAtEachBoundary) {
    struct Case {
        const char* name;
        PressureFigures figures;
        int level;
    };
    const std::uint64_t total = 1'000'000;
    // The figures stand in the order some stall, full stall, total, available. The worse of stall
    // and available memory decides, and each boundary belongs to the worse side: 150,000 of
    // 1,000,000 is already a warning. Some stall alone goes no higher than 2, even at 50. A
    // missing figure does not raise the level, and with a total of 0 there is no share to judge,
    // so 0 available is not critical.
    const std::vector<Case> cases{
        {"nothing known", {}, 1},
        {"quiet, plenty available", {0.0, 0.0, total, 500'000}, 1},
        {"some stall just under 10", {9.99, 0.0, total, 500'000}, 1},
        {"some stall at 10", {10.0, 0.0, total, 500'000}, 2},
        {"full stall just under 10", {50.0, 9.99, total, 500'000}, 2},
        {"full stall at 10", {50.0, 10.0, total, 500'000}, 4},
        {"available just over 15 %", {0.0, 0.0, total, 150'001}, 1},
        {"available at 15 %", {0.0, 0.0, total, 150'000}, 2},
        {"available just over 5 %", {0.0, 0.0, total, 50'001}, 2},
        {"available at 5 %", {0.0, 0.0, total, 50'000}, 4},
        {"no stall figures, little available", {std::nullopt, std::nullopt, total, 40'000}, 4},
        {"available unknown", {0.0, 0.0, total, std::nullopt}, 1},
        {"total unknown", {0.0, 0.0, 0, 0}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(kernelPressureLevel(c.figures), c.level) << c.name;
}

TEST(MemoryPressureTest, ReadFromTheProcTree) {
    test::ProcTree tree;
    // The tree's root takes the place of /proc. So far it holds neither meminfo nor
    // pressure/memory.
    SystemMemory memory(tree.root());
    EXPECT_EQ(memory.pressure(), MemoryPressure::normal) << "nothing to read is normal";

    tree.meminfo(8'000'000, 4'000'000, 0, 0);
    tree.write("pressure/memory", "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\n"
                                  "full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
    EXPECT_EQ(memory.pressure(), MemoryPressure::normal);
    // The two memory figures are the kB numbers as meminfo writes them, whereas physicalMemory()
    // and swap() give bytes.
    EXPECT_EQ(memory.pressureFigures(), (PressureFigures{0.0, 0.0, 8'000'000, 4'000'000}));

    tree.write("pressure/memory", "some avg10=12.50 avg60=3.10 avg300=0.80 total=912345\n"
                                  "full avg10=4.25 avg60=1.00 avg300=0.20 total=112345\n");
    // Only the avg10 values are taken, not the longer averages. 12.5 for some tasks reaches 10 and
    // 4.25 for all tasks does not, so this is a warning even with half the memory available.
    EXPECT_EQ(memory.pressureFigures(), (PressureFigures{12.5, 4.25, 8'000'000, 4'000'000}));
    EXPECT_EQ(memory.pressure(), MemoryPressure::warning);

    tree.write("pressure/memory", "some avg10=80.00 avg60=3.10 avg300=0.80 total=912345\n"
                                  "full avg10=31.00 avg60=1.00 avg300=0.20 total=112345\n");
    EXPECT_EQ(memory.pressure(), MemoryPressure::critical);

    // Without pressure stall information (a kernel booted with psi=0) the available memory decides.
    std::filesystem::remove(tree.root() / "pressure/memory");
    // 300,000 of 8,000,000 is 3.75 %, below the 5 % boundary.
    tree.meminfo(8'000'000, 300'000, 0, 0);
    EXPECT_EQ(memory.pressure(), MemoryPressure::critical);
}

TEST(MemoryPressureTest, SwapAndInstalledMemory) {
    test::ProcTree tree;
    SystemMemory memory(tree.root());
    EXPECT_EQ(memory.swap(), (SwapUsage{0, 0})) << "an unreadable meminfo is no swap";
    EXPECT_EQ(memory.physicalMemory(), 0u);

    tree.meminfo(24'682'116, 23'452'156, 2'097'148, 1'048'574);
    // Used comes first, then total, in bytes. Used is the total less what is free: 2,097,148 -
    // 1,048,574 = 1,048,574 kB.
    EXPECT_EQ(memory.swap(), (SwapUsage{1'048'574ull * 1024, 2'097'148ull * 1024}));
    // The suffix keeps the product in 64 bits: about 25.3 thousand million bytes would overflow a
    // 32-bit int.
    EXPECT_EQ(memory.physicalMemory(), 24'682'116ull * 1024);

    tree.meminfo(24'682'116, 23'452'156, 0, 0);
    EXPECT_EQ(memory.swap(), (SwapUsage{0, 0}));

    // More swap free than there is (a swap area being turned off, read half-way) is no reading, and
    // never a used figure wrapped round to an absurd one.
    tree.meminfo(24'682'116, 23'452'156, 1'048'576, 1'048'577);
    EXPECT_EQ(memory.swap(), (SwapUsage{0, 0}));
}

} // namespace
} // namespace ostrel
