/*
 * Keeps blobs as separate files in one folder and hands back the generated names by which they are
 * later read or removed. Writing goes through the injected writer; the default one fills a
 * temporary file, flushes it and renames it into place, so that a blob's final name never shows a
 * half-written file. Writing reports failure by throwing, while reading gives an absent value and
 * removing stays silent.
 */
#include "clip/BlobFolder.h"

#include "base/Uuid.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace ostrel {

namespace {

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Gives up ownership: the destructor then sees -1 and closes nothing.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

void writeAll(int fd, const Bytes& bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // One call may accept only part of the bytes, so each round continues after those already
        // written.
        const auto written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            throwErrno("cannot write " + path);
        }
        done += static_cast<std::size_t>(written);
    }
}

} // namespace

BlobFolder::BlobFolder(std::filesystem::path directory, Writer writer)
    : directory_(std::move(directory)), writer_(std::move(writer)) {
    createFolder();
}

void BlobFolder::createFolder() const {
    // The result is true only when the folder was newly made, so an existing folder keeps the
    // permissions it has.
    if (std::filesystem::create_directories(directory_)) {
        std::filesystem::permissions(directory_, std::filesystem::perms::owner_all);
    }
}

std::string BlobFolder::write(const Bytes& bytes) const {
    std::string name = newUuidString() + ".bin";
    try {
        writer_(directory_ / name, bytes);
    } catch (const std::system_error& error) {
        // The folder was removed while the store ran: it is made again and the write tried once more.
        std::error_code ignored;
        // Only a missing folder is worth a second try. Any other error, or the same error while
        // the folder exists, goes to the caller, as does a failure of the second write.
        if (error.code() != std::errc::no_such_file_or_directory || std::filesystem::exists(directory_, ignored)) throw;
        createFolder();
        writer_(directory_ / name, bytes);
    }
    return name;
}

std::optional<Bytes> BlobFolder::read(const std::string& name) const {
    if (!isPlainName(name)) return std::nullopt;
    const auto path = (directory_ / name).string();
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;

    // The buffer has the size measured above. If the file turns out shorter, reading stops early
    // and the resize below cuts the unused tail; bytes appended since the measurement are not
    // read.
    Bytes bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

void BlobFolder::remove(const std::string& name) const noexcept {
    if (!isPlainName(name)) return;
    std::error_code ignored;
    std::filesystem::remove(directory_ / name, ignored);
}

void BlobFolder::remove(const std::vector<std::string>& names) const noexcept {
    for (const auto& name : names) remove(name);
}

// Lists every entry, not just blobs, so a leftover ".tmp" file or a subfolder appears as well.
std::vector<std::string> BlobFolder::names() const {
    std::vector<std::string> result;
    std::error_code error;
    std::filesystem::directory_iterator it(directory_, error);
    if (error) return result;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        result.push_back(it->path().filename().string());
    }
    return result;
}

void BlobFolder::writeAtomically(const std::filesystem::path& target, const Bytes& bytes) {
    const auto temporary = target.string() + ".tmp";
    // With O_EXCL an existing temporary file is an error. This happens before the try block, so a
    // file that this call did not create is not deleted by the cleanup.
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) throwErrno("cannot create " + temporary);
    try {
        writeAll(fd.get(), bytes, temporary);
        // The flush has to come before the rename; otherwise a crash could leave the final name on
        // a file whose content never reached the disk.
        if (::fsync(fd.get()) != 0) throwErrno("cannot flush " + temporary);
        // The descriptor is released first, so the destructor cannot close the same number again,
        // even when this close fails.
        if (::close(fd.release()) != 0) throwErrno("cannot close " + temporary);
        if (::rename(temporary.c_str(), target.c_str()) != 0) throwErrno("cannot rename " + temporary);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

// A name is joined to the folder's path, so a slash or ".." could lead outside it, and a zero byte
// would cut the path short when it is passed as a C string.
bool BlobFolder::isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace ostrel
