/*
 * Reads a regular file into memory under a size cap. The size is checked once from the file's
 * status, before anything is read, and again for each chunk, and a failed system call or check
 * closes the descriptor before throwing.
 */
#include "base/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace ostrel {

Bytes readFileBytes(const std::filesystem::path& file, std::size_t maxBytes) {
    // Without blocking, so that opening a pipe never waits for a writer.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) throw std::system_error(errno, std::generic_category());
    // Takes the error by value, so the close cannot overwrite the errno that is being reported.
    const auto fail = [descriptor](int error) {
        ::close(descriptor);
        throw std::system_error(error, std::generic_category());
    };
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) fail(errno);
    if (!S_ISREG(status.st_mode)) fail(EINVAL);
    if (static_cast<std::uint64_t>(status.st_size) > maxBytes) fail(EFBIG);
    Bytes bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    std::uint8_t chunk[1 << 16];
    // Reads until end of file, not up to the measured size. The buffer never exceeds maxBytes, so
    // the subtraction in the check below cannot wrap around.
    for (;;) {
        const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        if (count == 0) break;
        // The file may have grown since it was measured.
        if (static_cast<std::size_t>(count) > maxBytes - bytes.size()) fail(EFBIG);
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    ::close(descriptor);
    return bytes;
}

} // namespace ostrel
