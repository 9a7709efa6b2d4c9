#pragma once

#include "clip/ClipSnapshot.h"
#include "clip/PasteboardType.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::fuzz {

// How the classifier fuzzer reads a snapshot from bytes, and how the seed writer frames one: a
// sequence of representations, each a header byte, a 16-bit little-endian length and that many bytes
// (fewer at the end of the input). The header's low four bits pick the type (the kept types, then
// one type nothing reads); its high bit starts a new pasteboard item.

inline constexpr std::array<std::string_view, 12> types{
    PasteboardType::plainText, PasteboardType::rtf, PasteboardType::rtfd, PasteboardType::html,
    PasteboardType::png, PasteboardType::tiff, PasteboardType::jpeg, PasteboardType::heic,
    PasteboardType::pdf, PasteboardType::fileURL, PasteboardType::url, "org.example.private"};

inline constexpr std::uint8_t newItem = 0x80;

inline ClipSnapshot readSnapshot(const std::uint8_t* data, std::size_t size) {
    ClipSnapshot snapshot;
    std::size_t pos = 0;
    while (pos < size) {
        const std::uint8_t header = data[pos++];
        std::size_t length = 0;
        if (pos < size) length = data[pos++];
        if (pos < size) length |= static_cast<std::size_t>(data[pos++]) << 8;
        length = std::min(length, size - pos);
        if (snapshot.items.empty() || (header & newItem)) snapshot.items.emplace_back();
        snapshot.items.back().push_back(
            ClipRepresentation{std::string(types[(header & 0x0F) % types.size()]), Bytes(data + pos, data + pos + length)});
        pos += length;
    }
    return snapshot;
}

inline void appendRepresentation(std::string& out, std::size_t typeIndex, std::string_view bytes, bool startsItem) {
    const std::size_t length = std::min<std::size_t>(bytes.size(), 0xFFFF);
    out += static_cast<char>(typeIndex | (startsItem ? newItem : 0));
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    out.append(bytes.substr(0, length));
}

} // namespace ostrel::fuzz
