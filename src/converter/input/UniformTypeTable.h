#pragma once

#include "input/UniformType.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ostrel {

// Well-known type identifiers of the content the converter meets.
namespace TypeID {
inline constexpr std::string_view item = "public.item";
inline constexpr std::string_view content = "public.content";
inline constexpr std::string_view data = "public.data";
inline constexpr std::string_view folder = "public.folder";
inline constexpr std::string_view text = "public.text";
inline constexpr std::string_view plainText = "public.plain-text";
inline constexpr std::string_view image = "public.image";
inline constexpr std::string_view svg = "public.svg-image";
inline constexpr std::string_view pdf = "com.adobe.pdf";
inline constexpr std::string_view audiovisual = "public.audiovisual-content";
inline constexpr std::string_view movie = "public.movie";
inline constexpr std::string_view video = "public.video";
inline constexpr std::string_view audio = "public.audio";
inline constexpr std::string_view mpeg4 = "public.mpeg-4";
} // namespace TypeID

// The type identifiers we know, with their conformance and their extensions and MIME types: the
// stand-in for the platform type database that detection and the pasteboard consult.
class UniformTypeTable {
public:
    explicit UniformTypeTable(std::vector<UniformType> types);

    // The built-in table: the generic types and every image, PDF, media and document type the
    // converter may meet, plus common neighbours (plain text, archives) so they are told apart.
    static const UniformTypeTable& standard();

    const UniformType* type(std::string_view identifier) const;

    // True when `identifier` is `parent` or inherits from it through any chain of parents. An
    // identifier the table does not know conforms only to itself.
    bool conforms(std::string_view identifier, std::string_view parent) const;

    // The first type of the table (in table order) that has `extension` (any letter case) and
    // conforms to `conformingTo`.
    std::optional<std::string> typeForExtension(std::string_view extension,
                                                std::string_view conformingTo = TypeID::data) const;

    // Likewise for a MIME type, ignoring letter case and parameters ("audio/ogg; codecs=opus").
    std::optional<std::string> typeForMIMEType(std::string_view mimeType,
                                               std::string_view conformingTo = TypeID::data) const;

    const std::vector<UniformType>& types() const { return types_; }

private:
    std::vector<UniformType> types_;
    std::unordered_map<std::string_view, std::size_t> byIdentifier_;
};

} // namespace ostrel
