#pragma once

#include <cstdint>
#include <span>

namespace ostrel {

// Writes all of `bytes` to the connected stream socket, waiting while its buffer is full; false when
// the other side has gone. Never raises SIGPIPE.
bool sendAll(int socket, std::span<const std::uint8_t> bytes);

} // namespace ostrel
