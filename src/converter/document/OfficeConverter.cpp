#include "document/OfficeConverter.h"

#include "document/ChildProcess.h"
#include "document/DocxReader.h"
#include "base/FileBytes.h"
#include "output/AbandonedEntries.h"
#include "output/FileURL.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace ostrel {

namespace {

// What the work folders are named in the temporary folder, before mkdtemp's six characters.
constexpr std::string_view workFolderPrefix = "ostrel-office-";

// Takes the lock of the folder open as `fd`: held while a conversion uses the folder, so that a
// later process removes only the folders nobody uses (AbandonedEntries).
bool lock(int fd) {
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// A new private folder under the temporary folder, locked while it lives and removed with its
// content at the end. A process that ended first leaves it unlocked, for removeLeftoverWorkFolders.
class WorkFolder {
public:
    WorkFolder() {
        // A folder removed as a leftover before it was locked is made again.
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / (std::string(workFolderPrefix) + "XXXXXX")).string();
            if (::mkdtemp(pattern.data()) == nullptr) break;
            const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) continue;
            struct stat held {};
            struct stat named {};
            if (lock(fd) && ::fstat(fd, &held) == 0 && ::lstat(pattern.c_str(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                fd_ = fd;
                path_ = pattern;
                return;
            }
            ::close(fd);
        }
        throw ConversionError::unreadableDocument();
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        ::close(fd_);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    int fd_ = -1;
    std::filesystem::path path_;
};

bool isExecutable(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::optional<std::filesystem::path> OfficeConverter::findProgram() {
    if (const char* path = std::getenv("PATH")) {
        const std::string_view all(path);
        std::size_t start = 0;
        while (start <= all.size()) {
            std::size_t end = all.find(':', start);
            if (end == std::string_view::npos) end = all.size();
            const std::filesystem::path folder(all.substr(start, end - start));
            if (folder.is_absolute() && isExecutable(folder / "soffice")) return folder / "soffice";
            start = end + 1;
        }
    }
    const std::filesystem::path installed = "/usr/lib/libreoffice/program/soffice";
    if (isExecutable(installed)) return installed;
    return std::nullopt;
}

void OfficeConverter::removeLeftoverWorkFolders() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return;
    const auto ours = [](std::string_view name) {
        return name.starts_with(workFolderPrefix) && name.size() == workFolderPrefix.size() + 6;
    };
    AbandonedEntries::remove(FileSystemCalls::system(), folder, ours,
                             [](int, const struct stat& status, const std::filesystem::path& path) {
                                 std::error_code ignored;
                                 if (S_ISDIR(status.st_mode)) std::filesystem::remove_all(path, ignored);
                             });
}

Document OfficeConverter::read(const std::filesystem::path& file, std::string_view extension,
                               std::stop_token stop) const {
    if (!program_) throw ConversionError::unreadableDocument();
    const WorkFolder work;
    const std::filesystem::path input = work.path() / ("document." + std::string(extension));
    const std::filesystem::path output = work.path() / "out";
    try {
        // LibreOffice sees a private copy under a name of ours: nothing appears beside the original,
        // and no name of the user's can be taken for an option.
        const Bytes bytes = readFileBytes(file, largestInput);
        std::ofstream copy(input, std::ios::binary);
        copy.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        copy.close();
        if (!copy) throw ConversionError::unreadableDocument();
    } catch (const std::system_error&) {
        throw ConversionError::unreadableDocument();
    }

    // Its own temporary files (lu*.tmp) go into the work folder too, so they go with it.
    const ChildProcess::Result result = ChildProcess::run(
        *program_,
        {"-env:UserInstallation=" + fileURLString(work.path() / "profile"), "--headless", "--norestore", "--nologo",
         "--nodefault", "--nolockcheck", "--convert-to", "docx:MS Word 2007 XML", "--outdir", output.string(),
         input.string()},
        timeLimit_, stop, {{"TMPDIR", work.path().string()}});
    if (result.ending == ChildProcess::Ending::stopped) throw CancellationError();
    if (result.ending != ChildProcess::Ending::exited || result.status != 0) {
        throw ConversionError::unreadableDocument();
    }
    // LibreOffice reports success also when it could not load the file; only the document counts.
    return DocxReader::read(output / "document.docx", stop);
}

} // namespace ostrel
