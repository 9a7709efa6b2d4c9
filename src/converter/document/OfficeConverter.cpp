#include "document/OfficeConverter.h"

#include "document/ChildProcess.h"
#include "document/DocxReader.h"
#include "base/FileBytes.h"
#include "output/FileURL.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace ostrel {

namespace {

// A new private folder under the temporary folder, removed with its content at the end.
class WorkFolder {
public:
    WorkFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-office-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw ConversionError::unreadableDocument();
        path_ = pattern;
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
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

    const ChildProcess::Result result = ChildProcess::run(
        *program_,
        {"-env:UserInstallation=" + fileURLString(work.path() / "profile"), "--headless", "--norestore", "--nologo",
         "--nodefault", "--nolockcheck", "--convert-to", "docx:MS Word 2007 XML", "--outdir", output.string(),
         input.string()},
        timeLimit_, stop);
    if (result.ending == ChildProcess::Ending::stopped) throw CancellationError();
    if (result.ending != ChildProcess::Ending::exited || result.status != 0) {
        throw ConversionError::unreadableDocument();
    }
    // LibreOffice reports success also when it could not load the file; only the document counts.
    return DocxReader::read(output / "document.docx", stop);
}

} // namespace ostrel
