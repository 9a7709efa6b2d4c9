#pragma once

#include "base/Bytes.h"

#include <cstdint>
#include <memory>
#include <span>

namespace ostrel {

// Compresses bytes given piece by piece into one zlib stream (PDF's FlateDecode), kept in memory.
class Deflater {
public:
    Deflater();
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void add(std::span<const std::uint8_t> bytes);

    // The whole stream. The deflater is spent afterwards.
    Bytes finish();

    // `bytes` compressed in one piece.
    static Bytes compress(std::span<const std::uint8_t> bytes);

private:
    void run(std::span<const std::uint8_t> bytes, int flush);

    struct Stream;
    std::unique_ptr<Stream> stream_;
    Bytes out_;
};

} // namespace ostrel
