#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace ostrel::test {

// A small memory file system mounted on a folder for this test alone, in a mount namespace of its
// own: full after `size` bytes, or read-only. Only root can mount; `mounted()` tells whether it
// worked, so a test can skip. The mount is seen by the thread that made it.
class MountedDisk {
public:
    enum class Access { readWrite, readOnly };

    MountedDisk(const std::filesystem::path& at, const std::string& size, Access access = Access::readWrite)
        : at_(at) {
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0) return;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
        const unsigned long flags = MS_NOSUID | MS_NODEV | (access == Access::readOnly ? MS_RDONLY : 0);
        mounted_ = ::mount("ostrel-test", at.c_str(), "tmpfs", flags, ("size=" + size + ",mode=0755").c_str()) == 0;
    }
    ~MountedDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    MountedDisk(const MountedDisk&) = delete;
    MountedDisk& operator=(const MountedDisk&) = delete;

    bool mounted() const { return mounted_; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

} // namespace ostrel::test
