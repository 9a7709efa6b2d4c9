/*
 * Loads the packet into a pugixml tree, walks it from the top-level elements down, overwrites the
 * TIFF orientations it meets and serialises the tree again. The prefixes bound to the TIFF
 * namespace go down the recursion, while a flag saying whether anything was set comes back up.
 * When that flag stays false the caller gets its own bytes back rather than a reserialised tree.
 */
#include "image/XMPOrientation.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

namespace {

constexpr std::string_view tiffNamespace = "http://ns.adobe.com/tiff/1.0/";
// Passed to pugixml through data(), which needs a terminating null: keep this a view of a whole
// literal.
constexpr std::string_view upright = "1";
// XMP nests a few levels (packet, rdf:RDF, rdf:Description, values); a deeper tree is not XMP.
constexpr int maxDepth = 64;

// The prefixes bound to the TIFF namespace for `element`, given those bound around it.
std::vector<std::string> tiffPrefixes(const pugi::xml_node& element, std::vector<std::string> inherited) {
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        if (!name.starts_with("xmlns:")) continue;
        const std::string prefix(name.substr(6));
        // An inner declaration hides an outer one: with tiff bound outside, an inner xmlns:tiff
        // for another namespace removes it. Erasing first also avoids a duplicate when the same
        // binding is repeated.
        std::erase(inherited, prefix);
        if (attribute.value() == tiffNamespace) inherited.push_back(prefix);
    }
    return inherited;
}

bool isTiffOrientation(std::string_view name, const std::vector<std::string>& prefixes) {
    const auto colon = name.find(':');
    if (colon == std::string_view::npos || name.substr(colon + 1) != "Orientation") return false;
    const std::string_view prefix = name.substr(0, colon);
    for (const std::string& candidate : prefixes) {
        if (candidate == prefix) return true;
    }
    return false;
}

// Sets every TIFF orientation in `element` and below to 1; true when one was there.
bool setUpright(pugi::xml_node element, const std::vector<std::string>& inherited, int depth) {
    if (depth > maxDepth) return false;
    // The element's own declarations count for its name and attributes, wherever they stand among
    // them.
    const std::vector<std::string> prefixes = tiffPrefixes(element, inherited);
    bool changed = false;
    for (pugi::xml_attribute attribute : element.attributes()) {
        if (isTiffOrientation(attribute.name(), prefixes)) {
            attribute.set_value(upright.data());
            changed = true;
        }
    }
    if (isTiffOrientation(element.name(), prefixes)) {
        while (element.first_child()) element.remove_child(element.first_child());
        element.append_child(pugi::node_pcdata).set_value(upright.data());
        return true;
    }
    for (pugi::xml_node child : element.children()) {
        // The call stands left of || so that it runs even when changed is already true; the other
        // way round, later siblings would be skipped.
        if (child.type() == pugi::node_element) changed = setUpright(child, prefixes, depth + 1) || changed;
    }
    return changed;
}

struct BytesWriter final : pugi::xml_writer {
    Bytes bytes;
    void write(const void* data, std::size_t size) override {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
    }
};

} // namespace

Bytes uprightXMP(const Bytes& xmp) {
    pugi::xml_document document;
    // Processing instructions (the packet wrapper), comments and the declaration are kept.
    const unsigned options = pugi::parse_full | pugi::parse_ws_pcdata_single;
    if (!document.load_buffer(xmp.data(), xmp.size(), options, pugi::encoding_utf8)) return xmp;
    bool changed = false;
    for (pugi::xml_node child : document.children()) {
        if (child.type() == pugi::node_element) changed = setUpright(child, {}, 0) || changed;
    }
    if (!changed) return xmp;
    BytesWriter writer;
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.bytes;
}

} // namespace ostrel
