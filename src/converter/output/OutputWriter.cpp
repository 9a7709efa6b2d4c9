#include "output/OutputWriter.h"

#include "output/AbandonedEntries.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/FileNames.h"

#include <uuid/uuid.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

namespace ostrel {

namespace {

constexpr mode_t fileMode = 0666;    // narrowed by the umask, as for any new file
constexpr mode_t folderMode = 0777;  // likewise
constexpr mode_t privateMode = 0600; // a hidden file while it is being made
constexpr std::size_t copyChunk = 1 << 20;

// The name a hidden file gets while it is made: ".ostrel-<UUID>.part".
constexpr std::string_view hiddenPrefix = ".ostrel-";
constexpr std::string_view hiddenSuffix = ".part";

std::string newUUID() {
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_upper(id, text);
    return text;
}

// The mode a new file gets: 0666 narrowed by the process's umask, which /proc tells without changing it.
mode_t newFileMode() {
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return fileMode & ~mask;
}

// Removes the hidden files that writers of earlier runs left in `folder` when they ended before their
// file was placed: those nobody holds a lock on any more.
void removeAbandonedStagingFiles(const FileSystemCalls& calls, const std::filesystem::path& folder) {
    AbandonedEntries::remove(calls, folder, &OutputWriter::isHiddenStagingName,
                             [&calls](int, const struct stat& status, const std::filesystem::path& path) {
                                 if (S_ISREG(status.st_mode)) calls.unlink(path.c_str());
                             });
}

bool unsupported(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL; }

// Writes all of `bytes` to `fd`; returns 0 or the errno of the failure.
int writeAll(const FileSystemCalls& calls, int fd, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = calls.write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

// Copies what remains of `from` to `to`; returns 0 or the errno of the failure.
int copyAll(const FileSystemCalls& calls, int from, int to) {
    std::vector<std::uint8_t> buffer(copyChunk);
    for (;;) {
        const ssize_t got = calls.read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        if (const int error = writeAll(calls, to, buffer.data(), static_cast<std::size_t>(got))) return error;
    }
}

} // namespace

// The content of a new file, prepared in the output folder where nobody sees it under a final name:
// an unnamed file where the file system allows one, otherwise a hidden file with a random name.
// Placing it gives it a final name without replacing anything; until then, or when it is dropped,
// nothing of it remains.
class OutputWriter::StagedFile {
public:
    StagedFile(const FileSystemCalls& calls, const std::filesystem::path& folder) : calls_(calls), folder_(folder) {
        if (calls_.access("/proc/self/fd", X_OK) == 0) {
            fd_ = calls_.open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, fileMode);
            if (fd_ >= 0) {
                method_ = Method::linkUnnamed;
                return;
            }
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throw writeError(errno, folder_);
        }
        // A hidden file only its owner may read, locked while it lives so that a later run can tell
        // one left behind by a run that ended early from one being written now.
        removeAbandonedStagingFiles(calls_, folder);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate = folder / hiddenStagingName();
            fd_ = calls_.open(candidate.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, privateMode);
            if (fd_ >= 0) {
                temporary_ = candidate;
                method_ = Method::linkNamed;
                ::flock(fd_, LOCK_EX | LOCK_NB);
                return;
            }
            if (errno != EEXIST) throw writeError(errno, folder_);
        }
        throw writeError(EEXIST, folder_);
    }

    ~StagedFile() {
        if (fd_ >= 0) calls_.close(fd_);
        if (!temporary_.empty()) calls_.unlink(temporary_.c_str());
    }

    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    void write(std::span<const std::uint8_t> bytes) {
        if (const int error = writeAll(calls_, fd_, bytes.data(), bytes.size())) throw writeError(error, folder_);
    }

    // Where a writer that opens files by name makes the content: the unnamed file through /proc, or
    // the hidden file.
    std::filesystem::path path() const {
        return method_ == Method::linkUnnamed ? std::filesystem::path("/proc/self/fd/" + std::to_string(fd_))
                                              : temporary_;
    }

    // True when the file system holding the content has no space left.
    bool diskIsFull() const {
        struct statvfs space {};
        return ::fstatvfs(fd_, &space) == 0 && space.f_bavail == 0;
    }

    // Waits until the content is on the disk, so that an error the disk reports late fails the
    // write before the file has a name, and gives it the mode of any new file.
    void finish() {
        if (calls_.sync(fd_) != 0) throw writeError(errno, folder_);
        if (method_ != Method::linkUnnamed) ::fchmod(fd_, newFileMode());
    }

    // Gives the content the name `target` unless something already has that name. Returns 0, EEXIST
    // when the name is taken, or the errno of another failure.
    int place(const std::filesystem::path& target) {
        switch (method_) {
        case Method::linkUnnamed: {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            if (calls_.link(self.c_str(), target.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
            return errno;
        }
        case Method::linkNamed:
            if (calls_.link(temporary_.c_str(), target.c_str(), 0) == 0) {
                calls_.unlink(temporary_.c_str());
                temporary_.clear();
                return 0;
            }
            if (!unsupported(errno)) return errno;
            method_ = Method::renameNamed;  // a file system without hard links
            [[fallthrough]];
        case Method::renameNamed:
            if (calls_.renameNoReplace(temporary_.c_str(), target.c_str()) == 0) {
                temporary_.clear();
                return 0;
            }
            if (!unsupported(errno) || errno == EPERM) return errno;
            method_ = Method::copyExclusive;  // nor a rename that refuses to replace
            [[fallthrough]];
        case Method::copyExclusive: return copyToNew(target);
        }
        return EINVAL;
    }

private:
    enum class Method { linkUnnamed, linkNamed, renameNamed, copyExclusive };

    // The last resort: create `target` exclusively and copy the content in; a failed copy removes
    // the file it created.
    int copyToNew(const std::filesystem::path& target) {
        const int out = calls_.open(target.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, fileMode);
        if (out < 0) return errno;
        int error = ::lseek(fd_, 0, SEEK_SET) < 0 ? errno : copyAll(calls_, fd_, out);
        if (error == 0 && calls_.sync(out) != 0) error = errno;
        if (calls_.close(out) != 0 && error == 0) error = errno;
        if (error != 0) calls_.unlink(target.c_str());
        return error;
    }

    const FileSystemCalls& calls_;
    std::filesystem::path folder_;
    int fd_ = -1;
    std::filesystem::path temporary_;  // the hidden name, while it exists
    Method method_ = Method::linkNamed;
};

std::filesystem::path OutputWriter::directory(const std::filesystem::path& input, const OutputDestination& destination) {
    if (destination.isNextToOriginal()) {
        std::filesystem::path parent = input.parent_path();
        return parent.empty() ? std::filesystem::path(".") : parent;
    }
    const std::filesystem::path& folder = *destination.folderURL();
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return folder;
    if (destination.makesFolder() && !std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error) throw writeError(error.value(), folder);
        return folder;
    }
    throw ConversionError::folderMissing(lastPathComponent(folder));
}

void OutputWriter::checkWritable(const std::filesystem::path& folder) const {
    if (calls_->access(folder.c_str(), W_OK) == 0) return;
    if (errno == EROFS) throw writeError(EROFS, folder);
    throw ConversionError::cannotWrite(lastPathComponent(folder), "permission denied");
}

std::string OutputWriter::name(const OutputName& base, std::optional<std::string_view> ext, int index) {
    return base.fitted(ext, index, std::string::npos);
}

std::size_t OutputWriter::maxNameBytes(const std::filesystem::path& folder) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : OutputName::usualMaxBytes;
}

std::filesystem::path OutputWriter::write(std::span<const std::uint8_t> bytes, const OutputName& base,
                                          std::string_view ext, const std::filesystem::path& folder) const {
    return write([bytes](const Sink& sink) { sink(bytes); }, base, ext, folder);
}

std::filesystem::path OutputWriter::write(const Producer& produce, const OutputName& base, std::string_view ext,
                                          const std::filesystem::path& folder) const {
    StagedFile staged(*calls_, folder);
    produce([&staged](std::span<const std::uint8_t> piece) { staged.write(piece); });
    staged.finish();
    return publish(staged, base, ext, folder);
}

std::filesystem::path OutputWriter::writeByName(const PathProducer& produce, const OutputName& base,
                                                std::string_view ext, const std::filesystem::path& folder) const {
    StagedFile staged(*calls_, folder);
    try {
        produce(staged.path());
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        // The writers of the media libraries say only that they failed; a full disk is the reason.
        if (staged.diskIsFull()) throw writeError(ENOSPC, folder);
        throw;
    }
    staged.finish();
    return publish(staged, base, ext, folder);
}

std::filesystem::path OutputWriter::publish(StagedFile& staged, const OutputName& base, std::string_view ext,
                                            const std::filesystem::path& folder) const {
    const std::size_t maxBytes = maxNameBytes(folder);
    for (int index = 0; index <= maxIndex; ++index) {
        const std::filesystem::path candidate = folder / base.fitted(ext, index, maxBytes);
        const int error = staged.place(candidate);
        if (error == 0) return candidate;
        if (error != EEXIST) throw writeError(error, folder);
    }
    throw ConversionError::cannotWrite(lastPathComponent(folder), "too many files with this name");
}

std::filesystem::path OutputWriter::makeFolder(const OutputName& base, const std::filesystem::path& parent) const {
    const std::size_t maxBytes = maxNameBytes(parent);
    for (int index = 0; index <= maxIndex; ++index) {
        const std::filesystem::path candidate = parent / base.fitted(std::nullopt, index, maxBytes);
        if (calls_->mkdir(candidate.c_str(), folderMode) == 0) return candidate;
        if (errno != EEXIST) throw writeError(errno, parent);
    }
    throw ConversionError::cannotWrite(lastPathComponent(parent), "too many folders with this name");
}

void OutputWriter::removeLeftoverExports() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        constexpr std::string_view prefix = "ostrel-";
        const std::size_t dot = prefix.size() + 36;
        if (!name.starts_with(prefix) || name.size() < dot + 2 || name[dot] != '.') continue;
        uuid_t id;
        if (uuid_parse(name.substr(prefix.size(), 36).c_str(), id) != 0) continue;
        struct stat status {};
        if (::lstat(it->path().c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()) {
            ::unlink(it->path().c_str());
        }
    }
}

std::string OutputWriter::hiddenStagingName() {
    return std::string(hiddenPrefix) + newUUID() + std::string(hiddenSuffix);
}

bool OutputWriter::isHiddenStagingName(std::string_view name) {
    return name.starts_with(hiddenPrefix) && name.ends_with(hiddenSuffix) &&
           name.size() == hiddenPrefix.size() + 36 + hiddenSuffix.size();
}

ConversionError OutputWriter::writeError(int error, const std::filesystem::path& folder) {
    std::string reason;
    switch (error) {
    case EACCES:
    case EPERM: reason = "permission denied"; break;
    case ENOSPC:
    case EDQUOT: reason = "the disk is full"; break;
    case EROFS: reason = "the disk is read-only"; break;
    default: reason = std::system_category().message(error); break;
    }
    return ConversionError::cannotWrite(lastPathComponent(folder), reason);
}

} // namespace ostrel
