/*
 * Reads a file into a string under a cap of 1 << 20 bytes; a std::system_error from the read
 * becomes an absent result, while other exceptions reach the caller.
 */
#include "shortcuts/ShortcutFiles.h"

#include "base/FileBytes.h"

#include <system_error>

namespace ostrel {

std::optional<std::string> readShortcutFile(const std::filesystem::path& file) {
    constexpr std::size_t largest = 1 << 20;
    try {
        const Bytes bytes = readFileBytes(file, largest);
        return std::string(bytes.begin(), bytes.end());
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

} // namespace ostrel
