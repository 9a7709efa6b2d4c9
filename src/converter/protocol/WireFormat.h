#pragma once

#include "base/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ostrel {

// A message that does not read as the protocol says: cut short, a count or length beyond what is
// left, a value out of its range, or bytes left over.
class WireError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the values of one message: integers little-endian, doubles as their IEEE bits, strings and
// byte runs as a 32-bit length and the bytes.
class WireWriter {
public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u32(std::uint32_t value);
    void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    void u64(std::uint64_t value);
    void i64(std::int64_t value) { u64(static_cast<std::uint64_t>(value)); }
    void f64(double value);
    void boolean(bool value) { u8(value ? 1 : 0); }
    void text(std::string_view value);
    void bytes(const Bytes& value);
    // The count of a list that follows.
    void count(std::size_t value);

    const Bytes& data() const { return bytes_; }
    Bytes take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

// Reads what WireWriter wrote, never past the end: each read throws WireError when the message is
// too short for it, so a hostile or broken peer can make a read fail but not overrun or allocate
// more than the message holds.
class WireReader {
public:
    explicit WireReader(const Bytes& message) : data_(message.data()), size_(message.size()) {}

    std::uint8_t u8();
    std::uint32_t u32();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint64_t u64();
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    double f64();
    bool boolean();
    std::string text();
    Bytes bytes();
    // The count of a list whose elements take at least `leastElementBytes` each: more than the rest
    // of the message can hold is an error, so a list is never reserved beyond what follows.
    std::size_t count(std::size_t leastElementBytes = 1);

    std::size_t remaining() const { return size_ - at_; }
    // Throws unless every byte has been read.
    void finish() const;

private:
    const std::uint8_t* take(std::size_t n);

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace ostrel
