#include "output/StagedFolder.h"

#include "output/AbandonedEntries.h"
#include "output/OutputWriter.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/FileNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace ostrel {

namespace {

constexpr mode_t folderMode = 0777;  // narrowed by the umask, as for any new folder

bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// The names in the folder open at `fd` (which stays open), "." and ".." left out.
std::vector<std::string> namesIn(int fd) {
    std::vector<std::string> names;
    const int copy = ::dup(fd);
    if (copy < 0) return names;
    DIR* folder = ::fdopendir(copy);
    if (!folder) {
        ::close(copy);
        return names;
    }
    ::rewinddir(folder);
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(folder);
    return names;
}

// Removes the files in the folder open at `fd`, then the folder at `path`. Only what the writer puts
// there is removed: a folder inside makes the removal of the folder fail, and it stays.
void removeFolder(int fd, const std::filesystem::path& path) {
    for (const std::string& name : namesIn(fd)) ::unlinkat(fd, name.c_str(), 0);
    ::rmdir(path.c_str());
}

// Removes the hidden folders of this user in `parent` that no live staged folder holds locked.
void removeAbandonedFolders(const FileSystemCalls& calls, const std::filesystem::path& parent) {
    AbandonedEntries::remove(calls, parent, &OutputWriter::isHiddenStagingName,
                             [](int fd, const struct stat& status, const std::filesystem::path& path) {
                                 if (S_ISDIR(status.st_mode)) removeFolder(fd, path);
                             });
}

} // namespace

StagedFolder::StagedFolder(std::filesystem::path parent, const FileSystemCalls& calls)
    : calls_(calls), parent_(std::move(parent)) {
    removeAbandonedFolders(calls_, parent_);
    for (int attempt = 0; attempt < 100 && hidden_.empty(); ++attempt) {
        const std::filesystem::path candidate = parent_ / OutputWriter::hiddenStagingName();
        if (calls_.mkdir(candidate.c_str(), folderMode) == 0) {
            hidden_ = candidate;
        } else if (errno != EEXIST) {
            throw OutputWriter::writeError(errno, parent_);
        }
    }
    if (hidden_.empty()) throw OutputWriter::writeError(EEXIST, parent_);
    lock_ = ::open(hidden_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        if (lock_ >= 0) ::close(lock_);
        lock_ = -1;
        ::rmdir(hidden_.c_str());
        throw OutputWriter::writeError(reason, parent_);
    }
}

StagedFolder::~StagedFolder() {
    discard();
    if (lock_ >= 0) ::close(lock_);
}

std::string StagedFolder::write(std::span<const std::uint8_t> bytes, const OutputName& name, std::string_view ext) {
    const std::lock_guard hold(state_);
    if (discarded_ || published_) throw CancellationError();
    return OutputWriter(calls_).write(bytes, name, ext, hidden_).filename().string();
}

std::filesystem::path StagedFolder::publish(const OutputName& name) {
    const std::lock_guard hold(state_);
    if (discarded_ || published_) throw CancellationError();
    const std::size_t maxBytes = OutputWriter::maxNameBytes(parent_);
    for (int index = 0; index <= OutputWriter::maxIndex; ++index) {
        const std::filesystem::path candidate = parent_ / name.fitted(std::nullopt, index, maxBytes);
        if (calls_.renameNoReplace(hidden_.c_str(), candidate.c_str()) == 0) {
            published_ = true;
            return candidate;
        }
        if (errno == EEXIST) continue;
        if (unsupported(errno)) return moveFilesInto(name);
        throw OutputWriter::writeError(errno, parent_);
    }
    throw ConversionError::cannotWrite(lastPathComponent(parent_), "too many folders with this name");
}

// Where the file system cannot rename without replacing: a new folder made under the first free name,
// and the files moved into it.
std::filesystem::path StagedFolder::moveFilesInto(const OutputName& name) {
    const std::filesystem::path target = OutputWriter(calls_).makeFolder(name, parent_);
    std::vector<std::string> moved;
    for (const std::string& file : namesIn(lock_)) {
        if (::renameat(lock_, file.c_str(), AT_FDCWD, (target / file).c_str()) != 0) {
            const int reason = errno;
            // What was moved goes back, so that nothing of the folder shows and it is removed whole.
            for (const std::string& back : moved) ::renameat(AT_FDCWD, (target / back).c_str(), lock_, back.c_str());
            ::rmdir(target.c_str());
            throw OutputWriter::writeError(reason, parent_);
        }
        moved.push_back(file);
    }
    ::rmdir(hidden_.c_str());
    published_ = true;
    return target;
}

void StagedFolder::discard() {
    const std::lock_guard hold(state_);
    if (published_ || discarded_) return;
    discarded_ = true;
    if (lock_ >= 0) removeFolder(lock_, hidden_);
}

} // namespace ostrel
