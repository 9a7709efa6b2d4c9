// Feeds arbitrary text to the scan that finds a Word body's elements, whole and in small pieces (the
// first byte says how small). Besides the sanitizers' findings it stops when the two readings differ,
// or when an element it gives is not a tag's text from its '<' to a '>'.
#include "document/XMLChildReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> read(std::string_view xml, std::size_t pieceSize) {
    std::size_t at = 0;
    ostrel::XMLChildReader reader({"d", "b"}, [&] {
        const std::string_view piece = xml.substr(at, pieceSize);
        at += piece.size();
        return piece;
    });
    std::vector<std::string> children;
    while (const auto child = reader.next()) {
        if (child->name.empty() || !child->text.starts_with("<" + std::string(child->name)) ||
            !child->text.ends_with('>')) {
            std::abort();
        }
        children.emplace_back(child->text);
    }
    if (reader.broken()) children.emplace_back("(broken)");
    return children;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view xml(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t pieceSize = 1 + data[0] % 16;
    if (read(xml, xml.size() + 1) != read(xml, pieceSize)) std::abort();
    return 0;
}
