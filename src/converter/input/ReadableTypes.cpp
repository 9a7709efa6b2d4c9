#include "input/ReadableTypes.h"

#include "image/VipsRuntime.h"
#include "text/AsciiCase.h"

#include <vips/vips.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <set>
#include <sstream>

namespace ostrel::ReadableTypes {

namespace {

void addCommaSeparated(const char* list, std::unordered_set<std::string>& into) {
    if (!list) return;
    std::stringstream stream(list);
    std::string item;
    while (std::getline(stream, item, ',')) {
        item.erase(0, item.find_first_not_of(" \t"));
        item.erase(item.find_last_not_of(" \t") + 1);
        if (!item.empty()) into.insert(asciiLowercase(item));
    }
}

void* collectSuffixes(void* item, void* a, void* /*b*/) {
    auto* klass = static_cast<VipsForeignClass*>(item);
    auto* operationClass = reinterpret_cast<VipsOperationClass*>(klass);
    if (operationClass->flags & VIPS_OPERATION_BLOCKED) return nullptr;
    auto* suffixes = static_cast<std::set<std::string>*>(a);
    for (const char** s = klass->suffs; s && *s; ++s) {
        std::string suffix(*s);
        if (!suffix.empty() && suffix.front() == '.') suffix.erase(0, 1);
        if (!suffix.empty()) suffixes->insert(asciiLowercase(suffix));
    }
    return nullptr;
}

} // namespace

std::vector<std::string> imageLoaderSuffixes() {
    if (!startVips()) return {};
    std::set<std::string> suffixes;
    vips_foreign_map("VipsForeignLoad", collectSuffixes, &suffixes, nullptr);
    return {suffixes.begin(), suffixes.end()};
}

MediaTags mediaDemuxerTags() {
    MediaTags tags;
    void* opaque = nullptr;
    while (const AVInputFormat* demuxer = av_demuxer_iterate(&opaque)) {
        addCommaSeparated(demuxer->extensions, tags.extensions);
        addCommaSeparated(demuxer->name, tags.extensions);
        addCommaSeparated(demuxer->mime_type, tags.mimeTypes);
    }
    return tags;
}

std::unordered_set<std::string> imageTypes(const UniformTypeTable& table, const std::vector<std::string>& suffixes) {
    std::unordered_set<std::string> types;
    for (const UniformType& type : table.types()) {
        if (!table.conforms(type.identifier, TypeID::image)) continue;
        const bool named = std::any_of(type.extensions.begin(), type.extensions.end(), [&suffixes](auto ext) {
            return std::find(suffixes.begin(), suffixes.end(), ext) != suffixes.end();
        });
        if (named) types.emplace(type.identifier);
    }
    return types;
}

std::unordered_set<std::string> mediaTypes(const UniformTypeTable& table, const MediaTags& tags) {
    std::unordered_set<std::string> types;
    for (const UniformType& type : table.types()) {
        if (!table.conforms(type.identifier, TypeID::audiovisual)) continue;
        const bool byExtension = std::any_of(type.extensions.begin(), type.extensions.end(),
                                             [&tags](auto ext) { return tags.extensions.count(std::string(ext)) > 0; });
        const bool byMIMEType = std::any_of(type.mimeTypes.begin(), type.mimeTypes.end(),
                                            [&tags](auto mime) { return tags.mimeTypes.count(std::string(mime)) > 0; });
        if (byExtension || byMIMEType) types.emplace(type.identifier);
    }
    return types;
}

} // namespace ostrel::ReadableTypes
