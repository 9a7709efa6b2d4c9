/*
 * Holds the type identifiers as a small inheritance graph and answers what a type conforms to and
 * which type an extension or MIME type names. The constructor takes the rows and indexes them by
 * identifier; the graph walk in `conforms` uses that index to go from a type to its parents. Both
 * tag lookups normalise their input, scan the rows in table order and filter the hits through
 * `conforms`. The rows do not change after construction, so the queries only read.
 */
#include "input/UniformTypeTable.h"

#include "text/AsciiCase.h"
#include <algorithm>
#include <cctype>

namespace ostrel {

namespace {

// Trims parameters and spaces off a MIME type: "Audio/OGG; codecs=opus" gives "audio/ogg".
std::string essence(std::string_view mimeType) {
    // Without a semicolon `find` gives npos, and substr(0, npos) keeps the whole string.
    const std::size_t semicolon = mimeType.find(';');
    // Cutting before trimming also removes a space in front of the semicolon: "audio/ogg ;
    // codecs=opus" is first cut to "audio/ogg " and then trimmed to "audio/ogg".
    std::string_view head = mimeType.substr(0, semicolon);
    while (!head.empty() && std::isspace(static_cast<unsigned char>(head.back()))) head.remove_suffix(1);
    while (!head.empty() && std::isspace(static_cast<unsigned char>(head.front()))) head.remove_prefix(1);
    // Input of spaces or parameters alone comes out empty, which typeForMIMEType treats as naming
    // no type.
    return asciiLowercase(head);
}

// Each row gives identifier, direct parents, extensions and MIME types. Extensions and MIME types
// must be written in lower case, because the lookups lower only the text they are asked about. Row
// order matters if two rows share a tag, since the first conforming row wins. A parent must be
// spelled exactly like its own row, or the walk in `conforms` ends there. The string views point
// at literals, which live as long as the program.
std::vector<UniformType> standardTypes() {
    return {
        // The generic types everything else hangs from.
        {"public.item", {}, {}, {}},
        {"public.content", {}, {}, {}},
        {"public.data", {"public.item"}, {}, {"application/octet-stream"}},
        {"public.directory", {"public.item"}, {}, {}},
        {"public.folder", {"public.directory"}, {}, {"inode/directory"}},
        {"public.composite-content", {"public.content"}, {}, {}},
        {"public.archive", {"public.data"}, {}, {}},

        // Text.
        {"public.text", {"public.data", "public.content"}, {}, {}},
        {"public.plain-text", {"public.text"}, {"txt", "text"}, {"text/plain"}},
        {"public.utf8-plain-text", {"public.plain-text"}, {}, {}},
        {"public.delimited-values-text", {"public.text"}, {}, {}},
        {"public.comma-separated-values-text", {"public.delimited-values-text"}, {"csv"}, {"text/csv"}},
        {"public.json", {"public.text"}, {"json"}, {"application/json"}},
        {"public.xml", {"public.text"}, {"xml"}, {"application/xml", "text/xml"}},
        {"public.html", {"public.text"}, {"html", "htm", "shtml", "xhtml"}, {"text/html", "application/xhtml+xml"}},
        {"public.rtf", {"public.text"}, {"rtf"}, {"text/rtf", "application/rtf"}},

        // Archives and office documents.
        {"public.zip-archive", {"public.archive"}, {"zip"}, {"application/zip"}},
        {"public.tar-archive", {"public.archive"}, {"tar"}, {"application/x-tar"}},
        {"org.gnu.gnu-zip-archive", {"public.archive"}, {"gz", "gzip"}, {"application/gzip"}},
        {"org.openxmlformats.openxml", {"public.zip-archive"}, {}, {}},
        {"org.openxmlformats.wordprocessingml.document",
         {"org.openxmlformats.openxml", "public.composite-content"},
         {"docx"},
         {"application/vnd.openxmlformats-officedocument.wordprocessingml.document"}},
        {"com.microsoft.word.doc", {"public.data", "public.composite-content"}, {"doc"}, {"application/msword"}},
        {"org.oasis-open.opendocument.text",
         {"public.zip-archive", "public.composite-content"},
         {"odt"},
         {"application/vnd.oasis.opendocument.text"}},
        {"com.adobe.pdf", {"public.data", "public.composite-content"}, {"pdf"}, {"application/pdf"}},

        // Images.
        {"public.image", {"public.data", "public.content"}, {}, {}},
        {"public.jpeg", {"public.image"}, {"jpg", "jpeg", "jpe", "jfif"}, {"image/jpeg", "image/pjpeg"}},
        {"public.png", {"public.image"}, {"png"}, {"image/png"}},
        {"com.compuserve.gif", {"public.image"}, {"gif"}, {"image/gif"}},
        {"public.tiff", {"public.image"}, {"tiff", "tif"}, {"image/tiff"}},
        {"public.heif-standard", {"public.image"}, {}, {}},
        {"public.heic", {"public.heif-standard"}, {"heic"}, {"image/heic"}},
        {"public.heif", {"public.heif-standard"}, {"heif"}, {"image/heif"}},
        {"public.avif", {"public.heif-standard"}, {"avif"}, {"image/avif"}},
        {"org.webmproject.webp", {"public.image"}, {"webp"}, {"image/webp"}},
        {"com.microsoft.bmp", {"public.image"}, {"bmp", "dib"}, {"image/bmp", "image/x-ms-bmp"}},
        {"com.microsoft.ico", {"public.image"}, {"ico"}, {"image/vnd.microsoft.icon", "image/x-icon"}},
        {"public.jpeg-2000", {"public.image"}, {"jp2", "j2k", "jpf", "jpx", "jpm"}, {"image/jp2"}},
        {"public.jpeg-xl", {"public.image"}, {"jxl"}, {"image/jxl"}},
        {"public.pbm", {"public.image"}, {"pbm"}, {"image/x-portable-bitmap"}},
        {"public.pgm", {"public.image"}, {"pgm"}, {"image/x-portable-graymap"}},
        {"public.ppm", {"public.image"}, {"ppm", "pnm"}, {"image/x-portable-pixmap", "image/x-portable-anymap"}},
        {"public.pfm", {"public.image"}, {"pfm"}, {}},
        {"public.radiance", {"public.image"}, {"hdr"}, {"image/vnd.radiance"}},
        {"com.ilm.openexr-image", {"public.image"}, {"exr"}, {"image/x-exr"}},
        {"public.fits-image", {"public.image"}, {"fits", "fit", "fts"}, {"image/fits"}},
        {"com.adobe.photoshop-image", {"public.image"}, {"psd"}, {"image/vnd.adobe.photoshop"}},
        {"com.truevision.tga-image", {"public.image"}, {"tga"}, {"image/x-tga"}},
        {"public.svg-image", {"public.image"}, {"svg", "svgz"}, {"image/svg+xml"}},

        // Movies.
        {"public.audiovisual-content", {"public.data", "public.content"}, {}, {}},
        {"public.movie", {"public.audiovisual-content"}, {}, {}},
        {"public.video", {"public.movie"}, {}, {}},
        {"com.apple.quicktime-movie", {"public.movie"}, {"mov", "qt"}, {"video/quicktime"}},
        {"public.mpeg-4", {"public.movie"}, {"mp4", "mpg4"}, {"video/mp4"}},
        {"com.apple.m4v-video", {"public.mpeg-4"}, {"m4v"}, {"video/x-m4v"}},
        {"public.3gpp", {"public.movie"}, {"3gp", "3gpp"}, {"video/3gpp"}},
        {"public.3gpp2", {"public.movie"}, {"3g2", "3gp2"}, {"video/3gpp2"}},
        {"public.avi", {"public.movie"}, {"avi"}, {"video/avi", "video/x-msvideo", "video/msvideo"}},
        {"public.mpeg", {"public.movie"}, {"mpg", "mpeg", "m1v", "vob"}, {"video/mpeg"}},
        {"public.mpeg-2-video", {"public.video"}, {"m2v"}, {}},
        {"public.mpeg-2-transport-stream", {"public.movie"}, {"ts", "mts", "m2ts"}, {"video/mp2t"}},
        {"org.matroska.mkv", {"public.movie"}, {"mkv", "mk3d"}, {"video/x-matroska", "video/matroska"}},
        {"org.webmproject.webm", {"public.movie"}, {"webm"}, {"video/webm"}},
        {"org.xiph.ogv", {"public.movie"}, {"ogv"}, {"video/ogg"}},
        {"com.adobe.flash.video", {"public.movie"}, {"flv"}, {"video/x-flv"}},
        {"com.microsoft.windows-media-wmv", {"public.movie"}, {"wmv"}, {"video/x-ms-wmv"}},
        {"public.dv-movie", {"public.video"}, {"dv", "dif"}, {"video/x-dv"}},

        // Sound.
        {"public.audio", {"public.audiovisual-content"}, {}, {}},
        {"public.mp3", {"public.audio"}, {"mp3"}, {"audio/mpeg", "audio/mp3", "audio/mpeg3"}},
        {"public.mpeg-4-audio", {"public.audio"}, {}, {"audio/mp4"}},
        {"com.apple.m4a-audio", {"public.mpeg-4-audio"}, {"m4a"}, {"audio/x-m4a", "audio/m4a"}},
        {"com.apple.protected-mpeg-4-audio", {"public.audio"}, {"m4p"}, {}},
        {"public.aac-audio", {"public.audio"}, {"aac", "adts"}, {"audio/aac", "audio/x-aac"}},
        {"public.ac3-audio", {"public.audio"}, {"ac3"}, {"audio/ac3"}},
        {"public.enhanced-ac3-audio", {"public.audio"}, {"eac3", "ec3"}, {"audio/eac3"}},
        {"com.microsoft.waveform-audio", {"public.audio"}, {"wav", "wave"},
         {"audio/wav", "audio/x-wav", "audio/wave", "audio/vnd.wave"}},
        {"public.aiff-audio", {"public.audio"}, {"aiff", "aif"}, {"audio/aiff", "audio/x-aiff"}},
        {"public.aifc-audio", {"public.audio"}, {"aifc", "afc"}, {"audio/x-aifc"}},
        {"com.apple.coreaudio-format", {"public.audio"}, {"caf"}, {"audio/x-caf"}},
        {"public.ulaw-audio", {"public.audio"}, {"au", "snd"}, {"audio/basic"}},
        {"org.xiph.flac", {"public.audio"}, {"flac"}, {"audio/flac", "audio/x-flac"}},
        {"org.xiph.ogg-audio", {"public.audio"}, {"ogg", "oga"}, {"audio/ogg", "audio/vorbis"}},
        {"org.xiph.opus", {"public.audio"}, {"opus"}, {"audio/opus"}},
        {"org.matroska.mka", {"public.audio"}, {"mka"}, {"audio/x-matroska"}},
        {"com.microsoft.windows-media-wma", {"public.audio"}, {"wma"}, {"audio/x-ms-wma"}},
        {"org.3gpp.adaptive-multi-rate-audio", {"public.audio"}, {"amr"}, {"audio/amr"}},
        {"public.midi-audio", {"public.audio"}, {"mid", "midi"}, {"audio/midi"}},
    };
}

} // namespace

// The index stores positions, not pointers, so it stays correct when the table is copied or moved.
// Its keys are views of the caller's characters, which must outlive the table.
UniformTypeTable::UniformTypeTable(std::vector<UniformType> types) : types_(std::move(types)) {
    // The loop reads `types_` because the parameter has already been moved from. emplace leaves an
    // existing key alone, so with a duplicate identifier the first row is the one found by name.
    for (std::size_t i = 0; i < types_.size(); ++i) byIdentifier_.emplace(types_[i].identifier, i);
}

const UniformTypeTable& UniformTypeTable::standard() {
    // Built on the first call and shared from then on; C++ makes this initialisation safe when
    // several threads arrive at once.
    static const UniformTypeTable table(standardTypes());
    return table;
}

// Null when the identifier is unknown. Otherwise the pointer leads into `types_` and must not be
// kept longer than the table.
const UniformType* UniformTypeTable::type(std::string_view identifier) const {
    const auto found = byIdentifier_.find(identifier);
    return found == byIdentifier_.end() ? nullptr : &types_[found->second];
}

// Walks up the parents with an explicit stack. For "com.apple.m4v-video" and "public.movie", the
// first step pushes "public.mpeg-4" and the second finds "public.movie" among its parents, giving
// true.
bool UniformTypeTable::conforms(std::string_view identifier, std::string_view parent) const {
    // Tested before any lookup, so that even an identifier the table lacks conforms to itself.
    if (identifier == parent) return true;
    // The graph is small and acyclic; a bounded walk keeps a faulty table from looping.
    std::vector<std::string_view> pending{identifier};
    // No visited set is kept, so a type reachable along two paths may be expanded twice; the limit
    // leaves room for that. A table of 10 types allows 41 steps, counted from 0 to 40.
    for (std::size_t steps = 0; !pending.empty() && steps <= types_.size() * 4; ++steps) {
        const std::string_view current = pending.back();
        pending.pop_back();
        const UniformType* found = type(current);
        // A parent without a row has no parents to follow, so this branch ends while the others go
        // on.
        if (!found) continue;
        for (std::string_view p : found->parents) {
            // Matching on the name before pushing it means `parent` is found even if it has no row
            // of its own.
            if (p == parent) return true;
            pending.push_back(p);
        }
    }
    // Reached when the ancestors are exhausted or the step limit is hit; both count as not
    // conforming.
    return false;
}

std::optional<std::string> UniformTypeTable::typeForExtension(std::string_view extension,
                                                              std::string_view conformingTo) const {
    // A file name without an extension names no type, which lets the caller fall back on the
    // file's content.
    if (extension.empty()) return std::nullopt;
    const std::string wanted = asciiLowercase(extension);
    for (const UniformType& t : types_) {
        if (std::find(t.extensions.begin(), t.extensions.end(), wanted) == t.extensions.end()) continue;
        // A row that has the extension but fails the conformance test does not end the search, as
        // a later row may pass. Asking for "MP4" under "public.audio" finds the "public.mpeg-4"
        // row, rejects it as a movie, and ends with no result.
        if (conforms(t.identifier, conformingTo)) return std::string(t.identifier);
    }
    return std::nullopt;
}

std::optional<std::string> UniformTypeTable::typeForMIMEType(std::string_view mimeType,
                                                             std::string_view conformingTo) const {
    // The parameters are gone before matching, so "audio/ogg; codecs=opus" yields
    // "org.xiph.ogg-audio" and not "org.xiph.opus".
    const std::string wanted = essence(mimeType);
    if (wanted.empty()) return std::nullopt;
    for (const UniformType& t : types_) {
        if (std::find(t.mimeTypes.begin(), t.mimeTypes.end(), wanted) == t.mimeTypes.end()) continue;
        // The default parent, "public.data", shuts out folders: "inode/directory" matches the
        // "public.folder" row, which descends from "public.item" only, so the result is absent
        // unless the caller passes a wider parent.
        if (conforms(t.identifier, conformingTo)) return std::string(t.identifier);
    }
    return std::nullopt;
}

} // namespace ostrel
