/*
 * Turns stream bytes into frames and back. `append` collects what arrives, `next` moves an offset
 * past each frame it hands out instead of shifting the buffer, and `append` later erases that
 * stretch once it makes up half of the buffer.
 */
#include "protocol/FrameReader.h"

#include "protocol/WireFormat.h"

#include <limits>

namespace ostrel {

void FrameReader::append(std::span<const std::uint8_t> bytes) {
    // What has been handed out goes before the buffer grows, so it holds at most one frame and a bit.
    if (consumed_ > 0 && consumed_ >= buffer_.size() / 2) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(consumed_));
        consumed_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<Bytes> FrameReader::next() {
    if (pending() < 4) return std::nullopt;
    const std::uint8_t* head = buffer_.data() + consumed_;
    const std::size_t length = static_cast<std::size_t>(head[0]) | static_cast<std::size_t>(head[1]) << 8 |
                               static_cast<std::size_t>(head[2]) << 16 | static_cast<std::size_t>(head[3]) << 24;
    // Checked before the body has arrived, so an oversized length fails at once instead of letting
    // the buffer grow towards it.
    if (length > maxFrameBytes_) throw WireError("a frame larger than any message");
    // The header is known to be there, so taking 4 away cannot wrap below zero.
    if (pending() - 4 < length) return std::nullopt;
    Bytes body(head + 4, head + 4 + length);
    consumed_ += 4 + length;
    if (consumed_ == buffer_.size()) {
        buffer_.clear();
        consumed_ = 0;
    }
    return body;
}

Bytes FrameReader::frame(const Bytes& body) {
    if (body.size() > std::numeric_limits<std::uint32_t>::max()) throw WireError("a message too large to send");
    WireWriter writer;
    writer.u32(static_cast<std::uint32_t>(body.size()));
    Bytes framed = writer.take();
    framed.insert(framed.end(), body.begin(), body.end());
    return framed;
}

} // namespace ostrel
