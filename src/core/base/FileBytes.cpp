#include "base/FileBytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ostrel {

Bytes readFileBytes(const std::filesystem::path& file, std::size_t maxBytes) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw std::system_error(errno, std::generic_category());
    Bytes bytes;
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(descriptor);
            throw std::system_error(error, std::generic_category());
        }
        if (count == 0) break;
        if (static_cast<std::size_t>(count) > maxBytes - bytes.size()) {
            ::close(descriptor);
            throw std::system_error(EFBIG, std::generic_category());
        }
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    ::close(descriptor);
    return bytes;
}

} // namespace ostrel
