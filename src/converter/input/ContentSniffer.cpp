/*
 * Works out a file's type from its content and returns it as a type identifier string, or nothing
 * when no test matches. sniff opens the file, reads its head and passes it to identify, which
 * looks at those bytes alone and takes the first signature that fits. OLE and ZIP containers can
 * hold many kinds of document, so for them sniff goes back to the file to look for Word's own
 * stream or entry.
 */
#include "input/ContentSniffer.h"

#include "text/AsciiCase.h"
#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace ostrel::ContentSniffer {

namespace {

using Head = std::span<const std::uint8_t>;

// A view of the same bytes, not a copy: it is valid only as long as the memory behind head.
std::string_view text(Head head) { return {reinterpret_cast<const char*>(head.data()), head.size()}; }

// The size is tested first, so a head too short for the prefix gives false and substr is not asked
// to start past the end.
bool startsWith(Head head, std::string_view prefix, std::size_t at = 0) {
    return head.size() >= at + prefix.size() && text(head).substr(at, prefix.size()) == prefix;
}

bool startsWithBytes(Head head, std::initializer_list<std::uint8_t> bytes, std::size_t at = 0) {
    if (head.size() < at + bytes.size()) return false;
    return std::equal(bytes.begin(), bytes.end(), head.begin() + static_cast<std::ptrdiff_t>(at));
}

bool contains(Head head, std::string_view needle) { return text(head).find(needle) != std::string_view::npos; }

// Does no bounds check: the caller must know that head holds at least at + 4 bytes. The same goes
// for littleEndian32.
std::uint32_t bigEndian32(Head head, std::size_t at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) | (std::uint32_t{head[at + 2]} << 8) |
           std::uint32_t{head[at + 3]};
}

std::uint32_t littleEndian32(Head head, std::size_t at) {
    return std::uint32_t{head[at]} | (std::uint32_t{head[at + 1]} << 8) | (std::uint32_t{head[at + 2]} << 16) |
           (std::uint32_t{head[at + 3]} << 24);
}

// "WordDocument" as an OLE directory entry names it, in UTF-16LE.
constexpr std::string_view wordDocumentStream{"W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24};

constexpr std::array<std::uint8_t, 8> oleMagic{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

bool isOLE(Head head) { return head.size() >= 8 && std::equal(oleMagic.begin(), oleMagic.end(), head.begin()); }

// ISO base media files (MP4, QuickTime, HEIF, 3GPP) by the brands of their "ftyp" box.
std::optional<std::string> identifyISOMedia(Head head) {
    // The caller has checked for 16 bytes, so the box size, the major brand at 8 and the minor
    // version at 12 are there.
    const std::string_view major = text(head).substr(8, 4);
    std::vector<std::string_view> brands{major};
    // The size stated by the box is capped at what was read. A box of 24 bytes gives the
    // compatible brands at 16 and 20; a stated size of 0 or 1 gives none, leaving just the major
    // brand.
    const std::size_t boxEnd = std::min<std::size_t>(bigEndian32(head, 0), head.size());
    for (std::size_t at = 16; at + 4 <= boxEnd; at += 4) brands.push_back(text(head).substr(at, 4));
    const auto has = [&brands](std::initializer_list<std::string_view> wanted) {
        return std::any_of(brands.begin(), brands.end(), [&wanted](std::string_view b) {
            return std::find(wanted.begin(), wanted.end(), b) != wanted.end();
        });
    };
    const std::initializer_list<std::string_view> heicBrands{"heic", "heix", "heim", "heis",
                                                             "hevc", "hevx", "hevm", "hevs"};
    if (std::find(heicBrands.begin(), heicBrands.end(), major) != heicBrands.end()) return "public.heic";
    if (major == "avif" || major == "avis") return "public.avif";
    // These major brands name only the general image container, so the compatible brands decide;
    // HEIC is preferred when both kinds are listed.
    if (major == "mif1" || major == "msf1") {
        if (has(heicBrands)) return "public.heic";
        if (has({"avif", "avis"})) return "public.avif";
        return "public.heif";
    }
    if (major == "qt  ") return "com.apple.quicktime-movie";
    if (major == "M4A " || major == "M4B ") return "com.apple.m4a-audio";
    if (major == "M4P ") return "com.apple.protected-mpeg-4-audio";
    if (major == "M4V " || major == "M4VH" || major == "M4VP") return "com.apple.m4v-video";
    if (major.substr(0, 3) == "3gp") return "public.3gpp";
    if (major.substr(0, 3) == "3g2") return "public.3gpp2";
    // Stops these brands from reaching the MPEG-4 answer below, which takes in whatever brand has
    // not been named. identify returns this empty result as it is, without trying its later tests.
    if (major == "crx " || major == "jp2 " || major == "jpx " || major == "jxl ") return std::nullopt;
    return "public.mpeg-4";
}

// SVG and HTML by their root element, RTF by its opening group.
std::optional<std::string> identifyText(Head head) {
    std::string_view body = text(head);
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    while (!body.empty() && std::isspace(static_cast<unsigned char>(body.front()))) body.remove_prefix(1);
    if (body.substr(0, 5) == "{\\rtf") return "public.rtf";
    if (body.empty() || body.front() != '<') return std::nullopt;

    // HTML tags are matched in the lowered copy because their case does not matter, SVG in the
    // original because XML names are case-sensitive. The two positions are compared below, so the
    // copy must keep the length of body.
    const std::string lower = asciiLowercase(body);
    std::size_t svg = std::string_view::npos;
    for (std::size_t at = body.find("<svg"); at != std::string_view::npos; at = body.find("<svg", at + 1)) {
        // The name has to end here, so that a longer name such as "<svgfoo" does not count. A head
        // cut off right after "<svg" is treated as if a space followed.
        const char next = at + 4 < body.size() ? body[at + 4] : ' ';
        if (next == '>' || std::isspace(static_cast<unsigned char>(next))) {
            svg = at;
            break;
        }
    }
    const std::size_t html = lower.find("<html");
    // Whichever root comes first wins: with "<html" at 0 and "<svg" at 40 this is a page with an
    // inline drawing, not an SVG.
    if (svg != std::string_view::npos && (html == std::string::npos || svg < html)) return "public.svg-image";
    if (html != std::string::npos || lower.starts_with("<!doctype html") || lower.starts_with("<head") ||
        lower.starts_with("<body")) {
        return "public.html";
    }
    return std::nullopt;
}

// Eleven set bits are a weak sign, so the header fields must also avoid their reserved values. FF
// FB 90 gives version 3, layer 1, bitrate 9 and sample rate 0 and passes; a run of FF bytes fails
// on bitrate 15.
bool isMP3Frame(Head head) {
    if (head.size() < 4 || head[0] != 0xFF || (head[1] & 0xE0) != 0xE0) return false;
    const int version = (head[1] >> 3) & 3;
    const int layer = (head[1] >> 1) & 3;
    const int bitrate = head[2] >> 4;
    const int sampleRate = (head[2] >> 2) & 3;
    return version != 1 && layer != 0 && bitrate != 0 && bitrate != 15 && sampleRate != 3;
}

// Windows Media (ASF) by its header object's GUID; moving pictures when a stream of the header is one.
std::optional<std::string> identifyASF(Head head) {
    constexpr std::array<std::uint8_t, 16> header{0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                  0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    constexpr std::array<std::uint8_t, 16> videoStream{0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11,
                                                       0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
    if (head.size() < header.size() || !std::equal(header.begin(), header.end(), head.begin())) return std::nullopt;
    // Looks for the GUID anywhere in the head instead of walking the header's objects.
    const bool video = std::search(head.begin(), head.end(), videoStream.begin(), videoStream.end()) != head.end();
    return video ? "com.microsoft.windows-media-wmv" : "com.microsoft.windows-media-wma";
}

// An MPEG transport stream: its sync byte every 188 bytes, or every 192 after a time stamp (M2TS).
bool isTransportStream(Head head) {
    // Three sync bytes are asked for because 0x47 is also the letter G. The plain form reads
    // offsets 0, 188 and 376 and so needs 377 bytes; the time-stamped one reads 4, 196 and 388 and
    // needs 389.
    const auto syncs = [head](std::size_t first, std::size_t packet) {
        return head.size() > first + 2 * packet && head[first] == 0x47 && head[first + packet] == 0x47 &&
               head[first + 2 * packet] == 0x47;
    };
    return syncs(0, 188) || syncs(4, 192);
}

// The mask covers the rest of the sync word and the two layer bits, which must be 0: F1 and F9
// pass, FB does not. isMP3Frame demands a layer other than 0, so no head satisfies both.
bool isADTS(Head head) { return head.size() >= 7 && head[0] == 0xFF && (head[1] & 0xF6) == 0xF0; }

} // namespace

// The order of the tests matters, as the first match returns. The loose checks for stream sync
// bits and for text come last, after the formats with firmer signatures have had their turn.
std::optional<std::string> identify(Head head) {
    if (head.empty()) return std::nullopt;

    // Images.
    if (startsWithBytes(head, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "public.png";
    if (startsWithBytes(head, {0xFF, 0xD8, 0xFF})) return "public.jpeg";
    if (startsWith(head, "GIF87a") || startsWith(head, "GIF89a")) return "com.compuserve.gif";
    // The lengths are spelled out because these signatures contain a null byte; built from the
    // bare literal, the view of "MM\0*" would end after "MM".
    if (startsWith(head, {"II*\0", 4}) || startsWith(head, {"MM\0*", 4}) || startsWith(head, {"II+\0", 4}) ||
        startsWith(head, {"MM\0+", 4})) {
        return "public.tiff";
    }
    if (startsWith(head, "RIFF") && head.size() >= 12) {
        if (startsWith(head, "WEBP", 8)) return "org.webmproject.webp";
        if (startsWith(head, "WAVE", 8)) return "com.microsoft.waveform-audio";
        if (startsWith(head, "AVI ", 8)) return "public.avi";
    }
    if (startsWith(head, "RF64") && startsWith(head, "WAVE", 8)) return "com.microsoft.waveform-audio";
    // Two letters alone would match ordinary text, so the header size at offset 14 must also be a
    // known one. Reading it takes 14 + 4 = 18 bytes.
    if (startsWith(head, "BM") && head.size() >= 18) {
        const std::uint32_t header = littleEndian32(head, 14);
        if (header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 ||
            header == 124) {
            return "com.microsoft.bmp";
        }
    }
    if (startsWith(head, "8BPS")) return "com.adobe.photoshop-image";
    if (startsWithBytes(head, {0x76, 0x2F, 0x31, 0x01})) return "com.ilm.openexr-image";
    if (startsWithBytes(head, {0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A}) ||
        startsWithBytes(head, {0xFF, 0x4F, 0xFF, 0x51})) {
        return "public.jpeg-2000";
    }
    if (startsWithBytes(head, {0x00, 0x00, 0x00, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A}) ||
        startsWithBytes(head, {0xFF, 0x0A})) {
        return "public.jpeg-xl";
    }
    if (startsWith(head, "#?RADIANCE") || startsWith(head, "#?RGBE")) return "public.radiance";
    if (startsWith(head, "SIMPLE  =")) return "public.fits-image";
    if (head.size() >= 3 && head[0] == 'P' && std::isspace(head[2])) {
        switch (head[1]) {
        case '1':
        case '4': return "public.pbm";
        case '2':
        case '5': return "public.pgm";
        case '3':
        case '6': return "public.ppm";
        case 'f':
        case 'F': return "public.pfm";
        default: break;
        }
    }

    // Documents.
    if (text(head).substr(0, 1024).find("%PDF-") != std::string_view::npos) return "com.adobe.pdf";
    // A provisional answer for documents that are ZIP packages: sniff looks inside before settling
    // on it.
    if (startsWithBytes(head, {'P', 'K', 0x03, 0x04})) return "public.zip-archive";
    if (isOLE(head)) {
        if (contains(head, wordDocumentStream)) return "com.microsoft.word.doc";
        // The directory may lie beyond the head, so this is left open for sniff, which tests isOLE
        // again and reads the directory sector itself.
        return std::nullopt;
    }
    if (startsWithBytes(head, {0x1F, 0x8B})) return "org.gnu.gnu-zip-archive";
    if (startsWith(head, "ustar", 257)) return "public.tar-archive";

    // Movies and sound.
    if (head.size() >= 16 && startsWith(head, "ftyp", 4)) return identifyISOMedia(head);
    // Older QuickTime files have no "ftyp" box; the type of their first atom, after its four size
    // bytes, gives them away.
    if (head.size() >= 8) {
        const std::string_view atom = text(head).substr(4, 4);
        if (atom == "moov" || atom == "mdat" || atom == "wide" || atom == "pnot") return "com.apple.quicktime-movie";
    }
    if (startsWithBytes(head, {0x1A, 0x45, 0xDF, 0xA3})) {
        return contains(head, "webm") ? "org.webmproject.webm" : "org.matroska.mkv";
    }
    if (startsWith(head, "OggS")) {
        if (contains(head, "OpusHead")) return "org.xiph.opus";
        // The hexadecimal escape ends before the t, which is not a hexadecimal digit.
        if (contains(head, "\x80theora")) return "org.xiph.ogv";
        return "org.xiph.ogg-audio";
    }
    if (startsWith(head, "fLaC")) return "org.xiph.flac";
    if (startsWith(head, "FORM") && head.size() >= 12) {
        if (startsWith(head, "AIFF", 8)) return "public.aiff-audio";
        if (startsWith(head, "AIFC", 8)) return "public.aifc-audio";
    }
    if (startsWith(head, "caff")) return "com.apple.coreaudio-format";
    if (startsWith(head, ".snd")) return "public.ulaw-audio";
    if (startsWith(head, "#!AMR")) return "org.3gpp.adaptive-multi-rate-audio";
    if (startsWith(head, "MThd")) return "public.midi-audio";
    if (startsWith(head, "FLV\x01")) return "com.adobe.flash.video";
    // The tag stands ahead of the first audio frame, so isMP3Frame would not recognise such a
    // file.
    if (startsWith(head, "ID3")) return "public.mp3";
    if (startsWithBytes(head, {0x00, 0x00, 0x01, 0xBA}) || startsWithBytes(head, {0x00, 0x00, 0x01, 0xB3})) {
        return "public.mpeg";
    }
    if (auto asf = identifyASF(head)) return asf;
    if (isTransportStream(head)) return "public.mpeg-2-transport-stream";
    if (isADTS(head)) return "public.aac-audio";
    if (isMP3Frame(head)) return "public.mp3";

    return identifyText(head);
}

namespace {

// Owns the descriptor and closes it on every way out of sniff. A negative one, from a failed open,
// is left alone; copying is barred because two owners would close the same descriptor twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads up to length bytes and returns what it got, which is shorter at the end of the file or
// after an error. pread takes its own offset, so calls do not depend on one another, and a read
// interrupted by a signal is repeated.
Bytes readAt(int fd, std::size_t length, off_t offset) {
    Bytes bytes(length);
    std::size_t filled = 0;
    while (filled < length) {
        const ssize_t n = ::pread(fd, bytes.data() + filled, length - filled, offset + static_cast<off_t>(filled));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

// An OLE compound file is a Word document when its first directory sector names the WordDocument
// stream.
bool oleHoldsWordDocument(int fd, Head header) {
    // The last field read below takes up 0x30 to 0x33, hence 0x34 bytes.
    if (header.size() < 0x34) return false;
    const unsigned shift = header[0x1E] | (unsigned{header[0x1F]} << 8);
    // Only sectors of 512 or 4096 bytes are accepted, which also bounds the shift and the buffer
    // read below.
    if (shift != 9 && shift != 12) return false;
    const std::size_t sectorSize = std::size_t{1} << shift;
    const std::uint32_t firstDirectorySector = littleEndian32(header, 0x30);
    // Numbers from here up are markers, not sectors.
    if (firstDirectorySector >= 0xFFFFFFFA) return false;
    // The header takes the place of one sector, so sector 1 of a file with 512-byte sectors starts
    // at 1024. Widening to 64 bits before the addition keeps it from wrapping.
    const auto offset = static_cast<off_t>((std::uint64_t{firstDirectorySector} + 1) * sectorSize);
    const Bytes directory = readAt(fd, sectorSize, offset);
    return text(directory).find(wordDocumentStream) != std::string_view::npos;
}

bool zipHoldsWordDocument(const std::filesystem::path& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) return false;
    // Gives a negative index when the archive has no entry of exactly this name.
    const bool found = zip_name_locate(archive, "word/document.xml", 0) >= 0;
    zip_discard(archive);
    return found;
}

} // namespace

std::optional<std::string> sniff(const std::filesystem::path& path) {
    // Non-blocking, so that a pipe or device at this path cannot hold us up; only regular files are read.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) return std::nullopt;
    struct stat status {};
    // Asks about the open descriptor rather than the path, so the answer concerns the very file
    // that is read below.
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;

    const Bytes head = readAt(file.get(), headLength, 0);
    std::optional<std::string> type = identify(head);
    // An empty type can mean many things, so the OLE signature is checked again before the
    // directory is read. An OLE file without the Word stream stays unidentified.
    if (!type && isOLE(head) && oleHoldsWordDocument(file.get(), head)) return "com.microsoft.word.doc";
    // Comparing an empty optional with the string is simply false, so an unidentified file is not
    // opened as an archive. A ZIP without the Word entry keeps its plain archive type.
    if (type == "public.zip-archive" && zipHoldsWordDocument(path)) {
        return "org.openxmlformats.wordprocessingml.document";
    }
    return type;
}

} // namespace ostrel::ContentSniffer
