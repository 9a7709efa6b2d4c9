/*
 * Finds the parts of a Word package by following its relationships. Opening reads the package's
 * own relationships to learn the main part's name, then keeps the main part's relationships for
 * later lookups by id or by type. Targets go through resolve, and one it refuses is kept without a
 * part, so that lookups report it as absent. The main part is handed out as a stream, while other
 * parts are read whole on each request. Without a main part opening throws, whereas a missing
 * related part is just an empty result.
 */
#include "document/DocxPackage.h"

#include "text/AsciiCase.h"
#include "vocabulary/ConversionError.h"

#include <pugixml.hpp>

#include <vector>

namespace ostrel {

namespace {

// Relationship types are URIs whose beginnings differ between the transitional and strict forms of
// the format, so only the ending is compared. The leading slash makes the whole last segment
// match.
constexpr std::string_view officeDocumentType = "/officeDocument";

// The folder part of a part name: "word/document.xml" gives "word/".
std::string_view folderOf(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
}

// The relationships file of a part: "word/document.xml" has "word/_rels/document.xml.rels"; the
// package itself ("") has "_rels/.rels".
std::string relationshipsPartOf(std::string_view part) {
    const std::string_view folder = folderOf(part);
    return std::string(folder) + "_rels/" + std::string(part.substr(folder.size())) + ".rels";
}

// The size is compared first because the unsigned subtraction would wrap for a text shorter than
// the suffix.
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

// Segments are kept as a stack that ".." pops. From "word/document.xml", the target
// "../media/a.png" becomes "word/../media/a.png" and then "media/a.png", while "../../a.png" finds
// the stack empty and is refused.
std::optional<std::string> DocxPackage::resolve(std::string_view from, std::string_view target) {
    // Targets are URIs; a scheme or an authority makes them external.
    if (target.empty() || target.find("://") != std::string_view::npos || target.starts_with("//")) {
        return std::nullopt;
    }
    if (const std::size_t end = target.find_first_of("?#"); end != std::string_view::npos) {
        target = target.substr(0, end);
    }
    // A leading slash counts from the package root and is dropped, since the names built here
    // carry none; any other target starts from the folder of `from`.
    std::string path = target.starts_with('/') ? std::string(target.substr(1))
                                               : std::string(folderOf(from)) + std::string(target);
    std::vector<std::string> segments;
    std::size_t start = 0;
    // The last segment has no slash after it: `end` is then the path's length, and `start` moves
    // one past that, which ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            if (segments.empty()) return std::nullopt;
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            // A colon catches schemes written without slashes, such as "mailto:", and drive
            // letters, which the test for "://" lets through.
            if (segment.find(':') != std::string::npos || segment.find('\\') != std::string::npos) return std::nullopt;
            segments.push_back(segment);
        }
        start = end + 1;
    }
    if (segments.empty()) return std::nullopt;
    std::string resolved;
    for (const std::string& segment : segments) resolved += (resolved.empty() ? "" : "/") + segment;
    return resolved;
}

std::map<std::string, DocxPackage::Relationship, std::less<>> DocxPackage::relationshipsOf(
    const std::string& part) const {
    std::map<std::string, Relationship, std::less<>> relationships;
    const std::optional<std::string> xml = zip_.read(relationshipsPartOf(part), partBytes);
    // A part without relationships, or with ones that cannot be parsed, gives an empty map and not
    // an error; open turns that into a failure only for the package itself.
    if (!xml) return relationships;
    pugi::xml_document document;
    if (!document.load_buffer(xml->data(), xml->size(), pugi::parse_default)) return relationships;
    for (pugi::xml_node relationship : document.child("Relationships").children("Relationship")) {
        const std::string id = relationship.attribute("Id").value();
        if (id.empty()) continue;
        Relationship r{relationship.attribute("Type").value(), std::nullopt};
        // A missing TargetMode reads as empty text and so counts as internal.
        const bool external = asciiLowercase(relationship.attribute("TargetMode").value()) == "external";
        if (!external) r.part = resolve(part, relationship.attribute("Target").value());
        // emplace keeps the first relationship when an id occurs twice.
        relationships.emplace(id, std::move(r));
    }
    return relationships;
}

DocxPackage DocxPackage::open(const std::filesystem::path& file) {
    DocxPackage package(ZipPackage::open(file, {partBytes, totalBytes}));
    std::optional<std::string> mainName;
    // The map is sorted by id as text, so with several matches "rId10" is met before "rId2",
    // whatever their order in the XML.
    for (const auto& [id, relationship] : package.relationshipsOf("")) {
        if (endsWith(relationship.type, officeDocumentType) && relationship.part) {
            mainName = relationship.part;
            break;
        }
    }
    if (!mainName) throw ConversionError::unreadableDocument();
    // Opened only to learn that the part exists, so that a package naming a missing main part
    // fails here; the stream is dropped and mainPart opens its own.
    if (!package.zip_.stream(*mainName, mainPartBytes)) throw ConversionError::unreadableDocument();
    package.mainName_ = std::move(*mainName);
    package.relationships_ = package.relationshipsOf(package.mainName_);
    return package;
}

ZipEntryStream DocxPackage::mainPart() const {
    std::optional<ZipEntryStream> main = zip_.stream(mainName_, mainPartBytes);
    if (!main) throw ConversionError::unreadableDocument();
    return std::move(*main);
}

std::optional<std::string> DocxPackage::related(std::string_view id) const {
    // The map's transparent comparison lets a string_view be looked up without building a string.
    const auto found = relationships_.find(id);
    if (found == relationships_.end() || !found->second.part) return std::nullopt;
    return zip_.read(*found->second.part, partBytes);
}

std::optional<std::string> DocxPackage::relatedOfType(std::string_view typeSuffix) const {
    for (const auto& [id, relationship] : relationships_) {
        // The first match in id order that has a part decides: if that part cannot be read, the
        // result is absent and later matches are not tried.
        if (endsWith(relationship.type, typeSuffix) && relationship.part) return zip_.read(*relationship.part, partBytes);
    }
    return std::nullopt;
}

} // namespace ostrel
