#include "output/OutputWriter.h"

#include "vocabulary/FileNames.h"

#include <uuid/uuid.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace ostrel {

namespace {

constexpr mode_t fileMode = 0666;    // narrowed by the umask, as for any new file
constexpr mode_t folderMode = 0777;  // likewise
constexpr std::size_t copyChunk = 1 << 20;

std::string newUUID() {
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_upper(id, text);
    return text;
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
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate = folder / (".ostrel-" + newUUID() + ".part");
            fd_ = calls_.open(candidate.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, fileMode);
            if (fd_ >= 0) {
                temporary_ = candidate;
                method_ = Method::linkNamed;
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

    void copyFrom(int source) {
        if (const int error = copyAll(calls_, source, fd_)) throw writeError(error, folder_);
    }

    // Waits until the content is on the disk, so that an error the disk reports late fails the
    // write before the file has a name.
    void finish() {
        if (calls_.sync(fd_) != 0) throw writeError(errno, folder_);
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
    if (!std::filesystem::is_directory(folder, error)) throw ConversionError::folderMissing(lastPathComponent(folder));
    return folder;
}

void OutputWriter::checkWritable(const std::filesystem::path& folder) const {
    if (calls_->access(folder.c_str(), W_OK) != 0) {
        throw ConversionError::cannotWrite(lastPathComponent(folder), "permission denied");
    }
}

std::filesystem::path OutputWriter::temporaryURL(std::string_view ext) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) folder = "/tmp";
    return folder / ("ostrel-" + newUUID() + "." + std::string(ext));
}

std::string OutputWriter::name(std::string_view base, std::optional<std::string_view> ext, int index) {
    std::string result(base);
    if (index != 0) result += " (" + std::to_string(index) + ")";
    if (ext && !ext->empty()) {
        result += '.';
        result += *ext;
    }
    return result;
}

std::filesystem::path OutputWriter::write(std::span<const std::uint8_t> bytes, std::string_view base,
                                          std::string_view ext, const std::filesystem::path& folder) const {
    return write([bytes](const Sink& sink) { sink(bytes); }, base, ext, folder);
}

std::filesystem::path OutputWriter::write(const Producer& produce, std::string_view base, std::string_view ext,
                                          const std::filesystem::path& folder) const {
    StagedFile staged(*calls_, folder);
    produce([&staged](std::span<const std::uint8_t> piece) { staged.write(piece); });
    staged.finish();
    return publish(staged, base, ext, folder);
}

std::filesystem::path OutputWriter::publish(StagedFile& staged, std::string_view base, std::string_view ext,
                                            const std::filesystem::path& folder) const {
    for (int index = 0; index <= maxIndex; ++index) {
        const std::filesystem::path candidate = folder / name(base, ext, index);
        const int error = staged.place(candidate);
        if (error == 0) return candidate;
        if (error != EEXIST) throw writeError(error, folder);
    }
    throw ConversionError::cannotWrite(lastPathComponent(folder), "too many files with this name");
}

std::filesystem::path OutputWriter::move(const std::filesystem::path& temporary, std::string_view base,
                                         std::string_view ext, const std::filesystem::path& folder) const {
    // The temporary file goes whatever happens; after a successful rename there is nothing left.
    struct RemoveTemporary {
        const FileSystemCalls& calls;
        const std::filesystem::path& path;
        bool active = true;
        ~RemoveTemporary() {
            if (active) calls.unlink(path.c_str());
        }
    } removeTemporary{*calls_, temporary};

    for (int index = 0; index <= maxIndex; ++index) {
        const std::filesystem::path candidate = folder / name(base, ext, index);
        if (calls_->renameNoReplace(temporary.c_str(), candidate.c_str()) == 0) {
            removeTemporary.active = false;
            return candidate;
        }
        int error = errno;
        if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
            // This file system cannot rename without replacing; a hard link refuses to replace too.
            if (calls_->link(temporary.c_str(), candidate.c_str(), 0) == 0) return candidate;
            error = errno;
            if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS) error = EXDEV;
        }
        if (error == EEXIST) continue;
        if (error == EXDEV) return copyInto(temporary, base, ext, folder);
        throw writeError(error, folder);
    }
    throw ConversionError::cannotWrite(lastPathComponent(folder), "too many files with this name");
}

std::filesystem::path OutputWriter::copyInto(const std::filesystem::path& source, std::string_view base,
                                             std::string_view ext, const std::filesystem::path& folder) const {
    const int in = calls_->open(source.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (in < 0) throw writeError(errno, folder);
    struct CloseSource {
        const FileSystemCalls& calls;
        int fd;
        ~CloseSource() { calls.close(fd); }
    } closeSource{*calls_, in};

    StagedFile staged(*calls_, folder);
    staged.copyFrom(in);
    staged.finish();
    return publish(staged, base, ext, folder);
}

std::filesystem::path OutputWriter::makeFolder(std::string_view base, const std::filesystem::path& parent) const {
    for (int index = 0; index <= maxIndex; ++index) {
        const std::filesystem::path candidate = parent / name(base, std::nullopt, index);
        if (calls_->mkdir(candidate.c_str(), folderMode) == 0) return candidate;
        if (errno != EEXIST) throw writeError(errno, parent);
    }
    throw ConversionError::cannotWrite(lastPathComponent(parent), "too many folders with this name");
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
