#include "output/AbandonedEntries.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace ostrel::AbandonedEntries {

void remove(const FileSystemCalls& calls, const std::filesystem::path& folder,
            const std::function<bool(std::string_view name)>& ours, const Remove& remove) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!ours(it->path().filename().string())) continue;
        // Not blocking: a FIFO under such a name must not keep the scan waiting for a writer.
        const int fd = calls.open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0);
        if (fd < 0) continue;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            remove(fd, status, it->path());
        }
        calls.close(fd);
    }
}

} // namespace ostrel::AbandonedEntries
