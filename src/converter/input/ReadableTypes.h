#pragma once

#include "input/UniformTypeTable.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace ostrel::ReadableTypes {

// The file-name suffixes (lower case, without dot) of the image loaders libvips offers after
// `startVips()`, leaving out the loaders it blocks. Empty when libvips cannot start.
std::vector<std::string> imageLoaderSuffixes();

// The extensions and MIME types (lower case) that FFmpeg's demultiplexers claim, with each
// demultiplexer's own names counted as extensions ("wav", "flac", …).
struct MediaTags {
    std::unordered_set<std::string> extensions;
    std::unordered_set<std::string> mimeTypes;
};
MediaTags mediaDemuxerTags();

// The image types of `table` (conforming to public.image) that one of `suffixes` names.
std::unordered_set<std::string> imageTypes(const UniformTypeTable& table, const std::vector<std::string>& suffixes);

// The audiovisual types of `table` that one of `tags`' extensions or MIME types names.
std::unordered_set<std::string> mediaTypes(const UniformTypeTable& table, const MediaTags& tags);

} // namespace ostrel::ReadableTypes
