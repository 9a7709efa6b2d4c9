/*
 * Calls `send` repeatedly, each time from the first unsent byte, as one call may accept only part;
 * an interrupted call is repeated, other failures return false.
 */
#include "protocol/SendAll.h"

#include <sys/socket.h>

#include <cerrno>

namespace ostrel {

bool sendAll(int socket, std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace ostrel
