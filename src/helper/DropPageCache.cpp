// ostrel-drop-caches: writes back what the page cache holds and drops it. "Free Cached Memory…" runs it
// as root through pkexec, under the polkit action org.ostrel.Ostrel.drop-caches. It does that one
// thing: it takes no arguments and reads nothing from its environment or its input.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* dropCaches = "/proc/sys/vm/drop_caches";

int fail(const char* what, int error) {
    std::fprintf(stderr, "ostrel-drop-caches: %s %s: %s\n", what, dropCaches, std::strerror(error));
    return 1;
}

} // namespace

int main(int argc, char**) {
    if (argc > 1) {
        std::fputs("ostrel-drop-caches: takes no arguments\n", stderr);
        return 2;
    }
    // Changed files are written back first: only clean pages can be dropped.
    ::sync();
    const int file = ::open(dropCaches, O_WRONLY | O_CLOEXEC);
    if (file < 0) return fail("cannot open", errno);
    // 1: the page cache, not the dentries and inodes.
    const ssize_t written = ::write(file, "1", 1);
    const int error = errno;
    if (::close(file) != 0 && written == 1) return fail("cannot write", errno);
    if (written != 1) return fail("cannot write", error);
    return 0;
}
