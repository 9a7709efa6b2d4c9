/*
 * Encodes values into a growing byte buffer and decodes them by moving a position through a
 * message. Variable-length values go through `count` on both sides, and each read passes through
 * `take`, the one place that checks the bounds and advances. Values carry no type marks, so they
 * must be read in the order they were written.
 */
#include "protocol/WireFormat.h"

#include <bit>
#include <cstring>
#include <limits>

namespace ostrel {

void WireWriter::u32(std::uint32_t value) {
    // Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
}

void WireWriter::u64(std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
}

void WireWriter::f64(double value) { u64(std::bit_cast<std::uint64_t>(value)); }

void WireWriter::text(std::string_view value) {
    count(value.size());
    bytes_.insert(bytes_.end(), value.begin(), value.end());
}

void WireWriter::bytes(const Bytes& value) {
    count(value.size());
    bytes_.insert(bytes_.end(), value.begin(), value.end());
}

void WireWriter::count(std::size_t value) {
    if (value > std::numeric_limits<std::uint32_t>::max()) throw WireError("a list or string too long to send");
    u32(static_cast<std::uint32_t>(value));
}

const std::uint8_t* WireReader::take(std::size_t n) {
    // Checked before the position moves, so a failed read consumes nothing.
    if (n > remaining()) throw WireError("message cut short");
    const std::uint8_t* at = data_ + at_;
    at_ += n;
    return at;
}

std::uint8_t WireReader::u8() { return *take(1); }

std::uint32_t WireReader::u32() {
    const std::uint8_t* at = take(4);
    std::uint32_t value = 0;
    // Starts at the highest byte, which was written last, and shifts it up as the lower ones join.
    for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

std::uint64_t WireReader::u64() {
    const std::uint8_t* at = take(8);
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

double WireReader::f64() { return std::bit_cast<double>(u64()); }

bool WireReader::boolean() {
    const std::uint8_t value = u8();
    if (value > 1) throw WireError("a truth value that is neither 0 nor 1");
    return value == 1;
}

std::string WireReader::text() {
    // The length is checked against the rest of the message here, before a string of that size is
    // made.
    const std::size_t n = count();
    const std::uint8_t* at = take(n);
    return std::string(reinterpret_cast<const char*>(at), n);
}

Bytes WireReader::bytes() {
    const std::size_t n = count();
    const std::uint8_t* at = take(n);
    return Bytes(at, at + n);
}

std::size_t WireReader::count(std::size_t leastElementBytes) {
    const std::size_t n = u32();
    // Dividing avoids a product that could overflow. With 20 bytes left and elements of at least
    // 12, 20 / 12 = 1, so a count of 2 is refused.
    if (leastElementBytes > 0 && n > remaining() / leastElementBytes) throw WireError("a count beyond the message");
    return n;
}

void WireReader::finish() const {
    if (remaining() != 0) throw WireError("bytes left over at the end of a message");
}

} // namespace ostrel
