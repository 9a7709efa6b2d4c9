/*
 * Works out which image and media types can be read by matching the type table against what
 * libvips and FFmpeg offer. For images, the loader classes of libvips are walked for their file
 * suffixes, and a table type counts when one of its extensions is among them. For media, a fixed
 * list pairs types with demuxer names, and a pair counts when a predicate accepts the demuxer.
 * Suffixes, containers and predicate are passed in as arguments, so the two matching functions
 * touch neither library themselves.
 */
#include "input/ReadableTypes.h"

#include "image/VipsRuntime.h"
#include "media/MediaSource.h"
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

// Callback for vips_foreign_map, called with a loader class as `item` and the set to fill as `a`.
// It returns null in every case because a non-null result would end the walk early.
void* collectSuffixes(void* item, void* a, void* /*b*/) {
    auto* klass = static_cast<VipsForeignClass*>(item);
    auto* operationClass = reinterpret_cast<VipsOperationClass*>(klass);
    if (operationClass->flags & VIPS_OPERATION_BLOCKED) return nullptr;
    auto* suffixes = static_cast<std::set<std::string>*>(a);
    // `suffs` is a null-terminated array and may itself be null for a class that declares no
    // suffixes.
    for (const char** s = klass->suffs; s && *s; ++s) {
        std::string suffix(*s);
        // The table stores extensions without a dot and in lower case, so ".JPG" must become "jpg"
        // to match. A lone "." ends up empty and is dropped.
        if (!suffix.empty() && suffix.front() == '.') suffix.erase(0, 1);
        if (!suffix.empty()) suffixes->insert(asciiLowercase(suffix));
    }
    return nullptr;
}

} // namespace

std::vector<std::string> imageLoaderSuffixes() {
    // The class walk needs libvips initialised, so this check has to come first.
    if (!startVips()) return {};
    std::set<std::string> suffixes;
    vips_foreign_map("VipsForeignLoad", collectSuffixes, &suffixes, nullptr);
    // Several loaders can claim the same suffix; going through the set leaves each once, in sorted
    // order.
    return {suffixes.begin(), suffixes.end()};
}

const std::vector<MediaContainer>& mediaContainers() {
    // Each demuxer is given by one short name, and several types may share it, as the QuickTime
    // and MPEG-4 families share "mov". A table type without a row here, such as
    // "public.midi-audio", never counts as readable media.
    static const std::vector<MediaContainer> containers{
        {"com.apple.quicktime-movie", "mov"},
        {"public.mpeg-4", "mov"},
        {"com.apple.m4v-video", "mov"},
        {"public.3gpp", "mov"},
        {"public.3gpp2", "mov"},
        {"public.avi", "avi"},
        {"public.mpeg", "mpeg"},
        {"public.mpeg-2-video", "mpegvideo"},
        {"public.mpeg-2-transport-stream", "mpegts"},
        {"org.matroska.mkv", "matroska"},
        {"org.webmproject.webm", "matroska"},
        {"org.xiph.ogv", "ogg"},
        {"com.adobe.flash.video", "flv"},
        {"com.microsoft.windows-media-wmv", "asf"},
        {"public.dv-movie", "dv"},
        {"public.mp3", "mp3"},
        {"public.mpeg-4-audio", "mov"},
        {"com.apple.m4a-audio", "mov"},
        {"com.apple.protected-mpeg-4-audio", "mov"},
        {"public.aac-audio", "aac"},
        {"public.ac3-audio", "ac3"},
        {"public.enhanced-ac3-audio", "eac3"},
        {"com.microsoft.waveform-audio", "wav"},
        {"public.aiff-audio", "aiff"},
        {"public.aifc-audio", "aiff"},
        {"com.apple.coreaudio-format", "caf"},
        {"public.ulaw-audio", "au"},
        {"org.xiph.flac", "flac"},
        {"org.xiph.ogg-audio", "ogg"},
        {"org.xiph.opus", "ogg"},
        {"org.matroska.mka", "matroska"},
        {"com.microsoft.windows-media-wma", "asf"},
        {"org.3gpp.adaptive-multi-rate-audio", "amr"},
    };
    return containers;
}

bool mediaReaderOpens(std::string_view demuxer) {
    std::stringstream allowed(MediaSource::allowedDemuxers);
    std::string name;
    while (std::getline(allowed, name, ',')) {
        // Whole names are compared, so "mpeg" does not match an entry "mpegts". An allowed name
        // still fails when FFmpeg was built without that demuxer.
        if (name == demuxer) return av_find_input_format(name.c_str()) != nullptr;
    }
    return false;
}

std::unordered_set<std::string> imageTypes(const UniformTypeTable& table, const std::vector<std::string>& suffixes) {
    std::unordered_set<std::string> types;
    for (const UniformType& type : table.types()) {
        if (!table.conforms(type.identifier, TypeID::image)) continue;
        // One shared extension is enough: "jpe" alone would admit "public.jpeg". Abstract types
        // such as "public.heif-standard" have no extensions and so are never included.
        const bool named = std::any_of(type.extensions.begin(), type.extensions.end(), [&suffixes](auto ext) {
            return std::find(suffixes.begin(), suffixes.end(), ext) != suffixes.end();
        });
        if (named) types.emplace(type.identifier);
    }
    return types;
}

std::unordered_set<std::string> mediaTypes(const UniformTypeTable& table, const std::vector<MediaContainer>& containers,
                                           const std::function<bool(std::string_view demuxer)>& opens) {
    std::unordered_set<std::string> types;
    for (const MediaContainer& container : containers) {
        // The table is consulted first, so `opens` is not asked about a type that is absent or not
        // audiovisual.
        if (table.type(container.type) && table.conforms(container.type, TypeID::audiovisual) &&
            opens(container.demuxer)) {
            types.emplace(container.type);
        }
    }
    return types;
}

} // namespace ostrel::ReadableTypes
