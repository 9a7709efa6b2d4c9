#pragma once

#include "document/Document.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string_view>

namespace ostrel {

// LibreOffice, started headless to turn Word 97–2003 (.doc) and RTF files into Word documents that
// our own reader then reads. Each conversion runs with a profile of its own in a fresh work folder
// under the temporary folder (ostrel-office-XXXXXX, which also takes LibreOffice's own temporary
// files), on a copy of the file, under a time limit; on time-out or cancellation LibreOffice is
// killed with everything it started, and it is killed when the thread that started it ends.
class OfficeConverter {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{60'000};
    // The largest file handed to LibreOffice.
    static constexpr std::size_t largestInput = 256u << 20;

    // `program`: LibreOffice's soffice, absent when it is not installed.
    explicit OfficeConverter(std::optional<std::filesystem::path> program = findProgram(),
                             std::chrono::milliseconds timeLimit = defaultTimeLimit)
        : program_(std::move(program)), timeLimit_(timeLimit) {}

    // soffice on the PATH, else where Debian installs it; absent when there is none.
    static std::optional<std::filesystem::path> findProgram();

    bool available() const { return program_.has_value(); }

    // Removes the work folders of this user that no conversion holds any more: those of a process
    // that was killed, or that ended, before it could remove its own.
    static void removeLeftoverWorkFolders();

    // The document at `file`, whose format `extension` names ("doc", "rtf"), converted and read.
    // Throws ConversionError::unreadableDocument when LibreOffice is missing, fails, leaves no
    // document or takes longer than the time limit, and CancellationError when `stop` is requested.
    Document read(const std::filesystem::path& file, std::string_view extension, std::stop_token stop) const;

private:
    std::optional<std::filesystem::path> program_;
    std::chrono::milliseconds timeLimit_;
};

} // namespace ostrel
