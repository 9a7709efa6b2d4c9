#include "output/ConversionClipboard.h"

#include "base/FileBytes.h"
#include "clip/PasteboardType.h"
#include "input/UniformTypeTable.h"
#include "output/FileURL.h"
#include "vocabulary/FileNames.h"

#include <system_error>

namespace ostrel::ConversionClipboard {

std::optional<std::string> imageType(const std::filesystem::path& url) {
    const auto type = UniformTypeTable::standard().typeForExtension(pathExtension(lastPathComponent(url)));
    if (!type) return std::nullopt;
    for (std::string_view image : PasteboardType::images) {
        if (*type == image) return type;
    }
    return std::nullopt;
}

ClipSnapshot snapshot(const std::vector<std::filesystem::path>& urls) {
    ClipSnapshot result;
    for (const auto& url : urls) {
        result.items.push_back({ClipRepresentation{std::string(PasteboardType::fileURL), toBytes(fileURLString(url))}});
    }
    if (urls.size() != 1) return result;

    const auto type = imageType(urls.front());
    if (!type) return result;
    std::error_code error;
    const auto size = std::filesystem::file_size(urls.front(), error);
    if (error || size > static_cast<std::uintmax_t>(maxImageBytes)) return result;
    try {
        result.items.front().push_back(
            ClipRepresentation{*type, readFileBytes(urls.front(), static_cast<std::size_t>(maxImageBytes))});
    } catch (const std::system_error&) {
        // Unreadable, or grown past the limit since it was measured: the file's address alone.
    }
    return result;
}

} // namespace ostrel::ConversionClipboard
