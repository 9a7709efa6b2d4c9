#pragma once

#include "document/ZipPackage.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// A Word document package: its main part and the parts that part refers to through its
// relationships. Only parts inside the package are ever read; relationships marked external, and
// targets that would lead out of the package, are treated as absent.
class DocxPackage {
public:
    // What the package may inflate: the main part, any other part, all parts together.
    static constexpr std::size_t mainPartBytes = 64u << 20;
    static constexpr std::size_t partBytes = 32u << 20;
    static constexpr std::size_t totalBytes = 256u << 20;

    // Opens the package and finds its main part. Throws ConversionError::unreadableDocument when it
    // is not a ZIP archive or names no main document part that it holds.
    static DocxPackage open(const std::filesystem::path& file);

    // The main document part's XML, read afresh a piece at a time on each call.
    ZipEntryStream mainPart() const;

    // The part the main part's relationship `id` leads to; absent when there is no such relationship,
    // it is external or leads outside the package, or the part is missing.
    std::optional<std::string> related(std::string_view id) const;

    // The part of the first relationship of the main part whose type ends with `typeSuffix`
    // ("/styles", "/numbering", "/theme").
    std::optional<std::string> relatedOfType(std::string_view typeSuffix) const;

    // The name inside the package that `target` names relative to the part `from`, with "." and ".."
    // resolved; absent when it leads out of the package.
    static std::optional<std::string> resolve(std::string_view from, std::string_view target);

private:
    struct Relationship {
        std::string type;
        std::optional<std::string> part;  // absent for external and unresolvable targets
    };

    explicit DocxPackage(ZipPackage zip) : zip_(std::move(zip)) {}

    // The relationships of `part`, by id.
    std::map<std::string, Relationship, std::less<>> relationshipsOf(const std::string& part) const;

    ZipPackage zip_;
    std::string mainName_;
    std::map<std::string, Relationship, std::less<>> relationships_;
};

} // namespace ostrel
