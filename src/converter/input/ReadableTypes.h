#pragma once

#include "input/UniformTypeTable.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ostrel::ReadableTypes {

// The file-name suffixes (lower case, without dot) of the image loaders libvips offers after
// `startVips()`, leaving out the loaders it blocks. Empty when libvips cannot start.
std::vector<std::string> imageLoaderSuffixes();

// An audiovisual type of the standard table and the FFmpeg demultiplexer, by its name, that reads
// its files.
struct MediaContainer {
    std::string_view type;
    std::string_view demuxer;
};
const std::vector<MediaContainer>& mediaContainers();

// True when `demuxer` is one the media reader allows (MediaSource::allowedDemuxers) and this build
// of FFmpeg has.
bool mediaReaderOpens(std::string_view demuxer);

// The image types of `table` (conforming to public.image) that one of `suffixes` names.
std::unordered_set<std::string> imageTypes(const UniformTypeTable& table, const std::vector<std::string>& suffixes);

// The audiovisual types of `table` whose container (in `containers`) is one `opens` takes.
std::unordered_set<std::string> mediaTypes(const UniformTypeTable& table, const std::vector<MediaContainer>& containers,
                                           const std::function<bool(std::string_view demuxer)>& opens);

} // namespace ostrel::ReadableTypes
