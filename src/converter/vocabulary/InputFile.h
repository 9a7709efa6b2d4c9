#pragma once

#include "base/Hash.h"
#include "vocabulary/InputKind.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>

namespace ostrel {

// One file the converter can work on.
struct InputFile {
    std::filesystem::path url;   // exactly as the caller passed it, not normalised
    InputKind kind;              // its detected kind
    std::string typeIdentifier;  // the type detection found: "public.jpeg", "com.adobe.pdf", …

    // The file name without its last extension: holiday.large.png gives holiday.large.
    std::string baseName() const;

    // The file's size in bytes, or 0 when it cannot be read.
    std::int64_t byteCount() const;

    // The kind and type of the file at `url`, or absent when it is none of the six kinds. The type
    // comes from the file name's extension; the first bytes of the file are read to recognise it
    // when the extension says nothing, and for a movie or a sound to tell when they hold another
    // kind of content (a picture, moving pictures in a file named as sound, …).
    static std::optional<InputFile> detect(const std::filesystem::path& url);

    // The image types the image library can load with its trusted loaders, and the media types
    // whose container the media reader opens. Each is worked out once, on first use, and then kept.
    static const std::unordered_set<std::string>& readableImageTypes();
    static const std::unordered_set<std::string>& readableMediaTypes();

    // The URLs compare as spelled: "/p//a.png" is not "/p/a.png" here, whatever the file system says.
    bool operator==(const InputFile& other) const {
        return url.native() == other.url.native() && kind == other.kind && typeIdentifier == other.typeIdentifier;
    }
};

} // namespace ostrel

template <>
struct std::hash<ostrel::InputFile> {
    std::size_t operator()(const ostrel::InputFile& file) const noexcept {
        return ostrel::Hasher()
            .add(file.url.native())
            .add(static_cast<int>(file.kind))
            .add(file.typeIdentifier)
            .value();
    }
};
