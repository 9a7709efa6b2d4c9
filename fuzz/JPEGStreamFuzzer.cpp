// Feeds arbitrary bytes to the JPEG marker check that decides whether a file goes into a PDF as it
// is. Besides the sanitizers' findings it stops on an answer a PDF could not carry.
#include "combine/JPEGStream.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto stream = ostrel::JPEGStream::inspect(std::span<const std::uint8_t>(data, size));
    if (stream && (stream->width < 1 || stream->height < 1 || (stream->components != 1 && stream->components != 3))) {
        std::abort();
    }
    return 0;
}
