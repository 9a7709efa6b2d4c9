#include "output/ConversionClipboard.h"

#include "clip/PasteboardType.h"
#include "input/UniformTypeTable.h"
#include "output/FileURL.h"
#include "vocabulary/FileNames.h"

#include <fstream>
#include <iterator>

namespace ostrel::ConversionClipboard {

namespace {

// The whole file, or absent when it cannot be read or turns out larger than the limit.
std::optional<Bytes> readImage(const std::filesystem::path& url) {
    std::ifstream in(url, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes bytes;
    std::vector<char> chunk(1 << 16);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
        if (bytes.size() > static_cast<std::size_t>(maxImageBytes)) return std::nullopt;
    }
    if (in.bad()) return std::nullopt;
    return bytes;
}

} // namespace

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
    if (auto bytes = readImage(urls.front())) {
        result.items.front().push_back(ClipRepresentation{*type, std::move(*bytes)});
    }
    return result;
}

} // namespace ostrel::ConversionClipboard
