#pragma once

#include "base/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ostrel {

// Cuts a byte stream into frames: each frame is its length (32 bits, little-endian) followed by that
// many bytes. Bytes come in as they arrive, in pieces of any size; whole frames come out in order.
class FrameReader {
public:
    // The largest frame either side sends: a selection of the most files one pick may hold, with
    // long paths, fits well within it.
    static constexpr std::size_t defaultMaxFrameBytes = 64u << 20;

    explicit FrameReader(std::size_t maxFrameBytes = defaultMaxFrameBytes) : maxFrameBytes_(maxFrameBytes) {}

    void append(std::span<const std::uint8_t> bytes);

    // The next whole frame's body, or absent until more bytes have come. Throws WireError when a frame
    // announces more than the largest frame; the stream cannot be read any further then.
    std::optional<Bytes> next();

    // Bytes received that do not yet make a whole frame.
    std::size_t pending() const { return buffer_.size() - consumed_; }

    // A frame for `body`: its length, then the body.
    static Bytes frame(const Bytes& body);

private:
    std::size_t maxFrameBytes_;
    Bytes buffer_;
    std::size_t consumed_ = 0;
};

} // namespace ostrel
