// Fills a history folder with distinct text entries through the store, as if they had been copied one
// after another, so that a benchmark can start the program on a full history.
//   fill_history <folder> <count>

#include "base/Date.h"
#include "clip/ClipStore.h"
#include "clip/PasteboardType.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fill_history <folder> <count>\n");
        return 2;
    }
    const long count = std::strtol(argv[2], nullptr, 10);
    ostrel::ClipStore store(argv[1]);
    const ostrel::Date start = ostrel::now() - ostrel::Seconds(static_cast<double>(count));
    for (long i = 0; i < count; ++i) {
        const std::string text = "Entry " + std::to_string(i) +
                                 ": the quick brown fox jumps over the lazy dog, copied for the benchmark.";
        const ostrel::ClipSnapshot snapshot{
            {{ostrel::ClipRepresentation{std::string(ostrel::PasteboardType::plainText), ostrel::toBytes(text)}}}};
        store.insert(snapshot, ostrel::SourceApp{"org.example.Editor", "Editor"},
                     start + ostrel::Seconds(static_cast<double>(i)));
    }
    std::printf("%ld entries, %lld bytes\n", count, static_cast<long long>(store.stats().byteSize));
    return 0;
}
