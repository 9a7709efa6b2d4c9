// The selection as a value: its title and equality. Detecting the files it is made of needs the
// converter's libraries and lives in InputSelectionDetection.cpp.
#include "input/InputSelection.h"

#include "text/BidiIsolation.h"
#include "vocabulary/FileNames.h"

#include <algorithm>

namespace ostrel {

namespace {

std::string_view plural(InputKind kind) {
    switch (kind) {
    case InputKind::image: return "images";
    case InputKind::svg: return "SVGs";
    case InputKind::pdf: return "PDFs";
    case InputKind::video: return "videos";
    case InputKind::audio: return "sound files";
    case InputKind::document: return "documents";
    }
    // Reached only when `kind` holds a value outside the enumerators above, so the title still
    // reads sensibly.
    return "files";
}

} // namespace

std::filesystem::path standardizedFilePath(const std::filesystem::path& url) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(url, error);
    // When no absolute form can be had, the path as given is normalised instead, so the function
    // returns a usable key and does not throw the filesystem error.
    if (error) absolute = url;
    // Purely textual: "/a/x/../b" becomes "/a/b" even where x is a symbolic link to another place.
    std::filesystem::path normal = absolute.lexically_normal();
    // "/a/b/" and "/a/b" name the same file.
    if (normal.has_relative_path() && !normal.has_filename()) normal = normal.parent_path();
    return normal;
}

bool InputSelection::operator==(const InputSelection& other) const {
    // Comparing native strings keeps "a//b" and "a/b" apart, which path equality would treat as
    // the same. The four-iterator form of std::equal also returns false when the lengths differ.
    return files == other.files &&
           std::equal(unsupported.begin(), unsupported.end(), other.unsupported.begin(), other.unsupported.end(),
                      [](const auto& a, const auto& b) { return a.native() == b.native(); });
}

std::string InputSelection::title() const {
    if (files.size() == 1) return isolatedName(lastPathComponent(files.front().url));
    const std::string count = std::to_string(files.size());
    // An empty selection has no front() to read and falls through to "0 files". Unsupported files
    // are not counted.
    if (!files.empty()) {
        const InputKind kind = files.front().kind;
        const bool oneKind =
            std::all_of(files.begin(), files.end(), [kind](const InputFile& f) { return f.kind == kind; });
        if (oneKind) return count + " " + std::string(plural(kind));
    }
    return count + " files";
}

} // namespace ostrel
