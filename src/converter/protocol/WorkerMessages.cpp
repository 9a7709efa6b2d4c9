/*
 * Turns requests and replies into message bytes and back. A message is a one-byte tag, a 64-bit id
 * and the fields of its body, written and read by paired `write…` and `read…` helpers that must
 * keep the same order. Decoding picks the body by its tag, checks values as they are read and ends
 * with `finish`, so a message with bytes left over is refused. For replies, the limits looked up
 * by id bound the lists before room is made for them.
 */
#include "protocol/WorkerMessages.h"

#include "base/Overloaded.h"
#include "protocol/WireFormat.h"
#include "vocabulary/AudioFormat.h"
#include "vocabulary/DocumentOutput.h"
#include "vocabulary/ImageFormat.h"
#include "vocabulary/InputKind.h"
#include "vocabulary/JPEGQuality.h"
#include "vocabulary/OfferGroup.h"
#include "vocabulary/SVGScale.h"
#include "vocabulary/VideoSize.h"

#include <string>

namespace ostrel {

namespace {

// These numbers travel in the message, so both sides must agree on them. Requests use 1 to 5 and
// replies 16 to 21, so a message of one direction decoded as the other ends in the unknown-tag
// error.
enum class Tag : std::uint8_t {
    select = 1,
    offers = 2,
    thumbnail = 3,
    run = 4,
    cancel = 5,
    ready = 16,
    selection = 17,
    offerList = 18,
    picture = 19,
    progress = 20,
    outcome = 21,
};

// Unwraps the result of a raw-value lookup: a value outside the known set becomes a WireError that
// names `what` was being read.
template <typename T>
T known(std::optional<T> value, const char* what) {
    if (!value) throw WireError(std::string("an unknown ") + what);
    return *value;
}

// ---- Values

void writePath(WireWriter& out, const std::filesystem::path& path) { out.text(path.native()); }
// Paths travel as their native bytes, with no change of encoding.
std::filesystem::path readPath(WireReader& in) { return std::filesystem::path(in.text()); }

void writePaths(WireWriter& out, const std::vector<std::filesystem::path>& paths) {
    out.count(paths.size());
    for (const auto& path : paths) writePath(out, path);
}
// A list's count, refused beyond `most` entries.
std::size_t readCount(WireReader& in, std::size_t leastElementBytes, std::size_t most, const char* what) {
    // Two bounds apply: `count` refuses more entries than the remaining bytes could hold, and
    // `most` refuses more than the caller allows. Both come before the caller makes room for the
    // list.
    const std::size_t n = in.count(leastElementBytes);
    if (n > most) throw WireError(std::string("more ") + what + " than the request could produce");
    return n;
}

std::vector<std::filesystem::path> readPaths(WireReader& in, std::size_t most = ReplyLimits::any,
                                             const char* what = "paths") {
    // An empty path still takes the 4 bytes of its length, hence the least size of 4. The vector
    // gets its full size here and the loop fills it in place.
    std::vector<std::filesystem::path> paths(readCount(in, 4, most, what));
    for (auto& path : paths) path = readPath(in);
    return paths;
}

void writeFile(WireWriter& out, const InputFile& file) {
    writePath(out, file.url);
    out.text(rawValue(file.kind));
    out.text(file.typeIdentifier);
}
InputFile readFile(WireReader& in) {
    std::filesystem::path url = readPath(in);
    // The kind travels as its raw text and is read in its own statement, so the type identifier
    // that follows it is read last, as `writeFile` wrote it.
    const InputKind kind = known(inputKindFromRawValue(in.text()), "kind of file");
    return InputFile{std::move(url), kind, in.text()};
}

void writeFiles(WireWriter& out, const std::vector<InputFile>& files) {
    out.count(files.size());
    for (const InputFile& file : files) writeFile(out, file);
}
std::vector<InputFile> readFiles(WireReader& in, std::size_t most = ReplyLimits::any) {
    // A file is three strings, each with a length of 4 bytes, so it takes at least 12.
    const std::size_t n = readCount(in, 12, most, "files");
    std::vector<InputFile> files;
    files.reserve(n);
    for (std::size_t i = 0; i < n; ++i) files.push_back(readFile(in));
    return files;
}

// Writes the case and then whichever parameter the conversion holds, without marking which one it
// is. The reader knows it from the case alone, so a case that gains a parameter needs a matching
// read in `readConversion`.
void writeConversion(WireWriter& out, const Conversion& conversion) {
    out.u8(static_cast<std::uint8_t>(conversion.caseOf()));
    if (const auto format = conversion.imageFormat()) out.text(rawValue(*format));
    if (const auto limit = conversion.sizeLimit()) out.i64(limit->bytes);
    if (const auto size = conversion.videoSize()) out.i32(rawValue(*size));
    if (const auto format = conversion.audioFormat()) out.text(rawValue(*format));
    if (const auto output = conversion.documentOutput()) out.text(rawValue(*output));
}
Conversion readConversion(WireReader& in) {
    using Case = Conversion::Case;
    // The byte may be no case at all; the switch has no default, and such a value falls through to
    // the throw below it.
    switch (static_cast<Case>(in.u8())) {
    case Case::convert: return Conversion::convert(known(imageFormatFromRawValue(in.text()), "image format"));
    case Case::fitUnder: {
        const std::int64_t bytes = in.i64();
        // Zero and negative limits are both refused before a `SizeLimit` is made of them.
        if (bytes <= 0) throw WireError("a size limit of no bytes");
        return Conversion::fitUnder(SizeLimit{bytes});
    }
    case Case::combinePDF: return Conversion::combinePDF();
    case Case::animatedGIF: return Conversion::animatedGIF();
    case Case::pdfPages: return Conversion::pdfPages(known(imageFormatFromRawValue(in.text()), "image format"));
    case Case::pdfToWord: return Conversion::pdfToWord();
    case Case::videoToMP4: return Conversion::videoToMP4();
    case Case::videoResize: return Conversion::videoResize(known(videoSizeFromRawValue(in.i32()), "video size"));
    case Case::videoToGIF: return Conversion::videoToGIF();
    case Case::extractAudio: return Conversion::extractAudio();
    case Case::audio: return Conversion::audio(known(audioFormatFromRawValue(in.text()), "sound format"));
    case Case::document: return Conversion::document(known(documentOutputFromRawValue(in.text()), "document output"));
    }
    throw WireError("an unknown conversion");
}

// The folder's path and its `makesFolder` flag are written only after a true flag; without a
// folder one false byte stands for the whole destination.
void writeSettings(WireWriter& out, const ConversionSettings& settings) {
    out.text(rawValue(settings.quality));
    out.i32(rawValue(settings.svgScale));
    const auto& folder = settings.destination.folderURL();
    out.boolean(folder.has_value());
    if (folder) {
        writePath(out, *folder);
        out.boolean(settings.destination.makesFolder());
    }
}
ConversionSettings readSettings(WireReader& in) {
    ConversionSettings settings;
    settings.quality = known(jpegQualityFromRawValue(in.text()), "quality");
    settings.svgScale = known(svgScaleFromRawValue(in.i32()), "SVG scale");
    if (in.boolean()) {
        std::filesystem::path folder = readPath(in);
        // The second flag follows the path and tells the two kinds of folder apart, so the path
        // has to be read first.
        settings.destination = in.boolean() ? OutputDestination::defaultFolder(std::move(folder))
                                            : OutputDestination::folder(std::move(folder));
    } else {
        settings.destination = OutputDestination::nextToOriginal();
    }
    return settings;
}

// Besides the conversion, the group and the texts, the offer's own answer on quality is sent,
// since the conversion alone does not settle it.
void writeOffer(WireWriter& out, const ConversionOffer& offer) {
    writeConversion(out, offer.conversion);
    out.i32(rawValue(offer.group));
    out.text(offer.title);
    out.boolean(offer.note.has_value());
    if (offer.note) out.text(*offer.note);
    out.boolean(offer.usesQuality());
}
ConversionOffer readOffer(WireReader& in) {
    const Conversion conversion = readConversion(in);
    const OfferGroup group = known(offerGroupFromRawValue(in.i32()), "offer group");
    std::string title = in.text();
    std::optional<std::string> note;
    if (in.boolean()) note = in.text();
    ConversionOffer offer(conversion, group, std::move(title), std::move(note));
    // Whether the offer's files take a JPG quality is the converter's finding, not the conversion's.
    const bool usesQuality = in.boolean();
    // The flag can only take quality away. When the rebuilt offer does not use quality, a true
    // flag changes nothing.
    if (offer.usesQuality() && !usesQuality) return offer.withoutQuality();
    return offer;
}

void writeOutcome(WireWriter& out, const ConversionOutcome& outcome) {
    writePaths(out, outcome.saved);
    out.count(outcome.failures.size());
    for (const ConversionFailure& failure : outcome.failures) {
        out.text(failure.fileName);
        out.text(failure.message);
        out.text(failure.detail);
    }
    out.boolean(outcome.cancelled);
}
// The saved paths and the failures have separate limits, each checked before its list is sized.
ConversionOutcome readOutcome(WireReader& in, const ReplyLimits& limits) {
    ConversionOutcome outcome;
    outcome.saved = readPaths(in, limits.saved, "saved files");
    // A failure is three strings with 4-byte lengths, so at least 12 bytes; the list is sized
    // first and then filled in place.
    outcome.failures.resize(readCount(in, 12, limits.failures, "failures"));
    for (ConversionFailure& failure : outcome.failures) {
        failure.fileName = in.text();
        failure.message = in.text();
        failure.detail = in.text();
    }
    outcome.cancelled = in.boolean();
    return outcome;
}

// An absent picture is a single false byte; a present one is followed by its width, height and
// pixels.
void writePicture(WireWriter& out, const std::optional<RGBAImage>& picture) {
    out.boolean(picture.has_value());
    if (!picture) return;
    out.i32(picture->width);
    out.i32(picture->height);
    out.bytes(picture->pixels);
}
std::optional<RGBAImage> readPicture(WireReader& in) {
    if (!in.boolean()) return std::nullopt;
    RGBAImage picture;
    picture.width = in.i32();
    picture.height = in.i32();
    // Both sides are bounded before they are multiplied below, which also keeps negative values
    // from turning into huge sizes in the cast.
    if (picture.width < 1 || picture.height < 1 || picture.width > maxThumbnailPixels ||
        picture.height > maxThumbnailPixels) {
        throw WireError("a picture of an impossible size");
    }
    picture.pixels = in.bytes();
    // Four bytes for each pixel: a picture of 2 by 3 needs exactly 24. More bytes are refused just
    // like fewer.
    if (picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4) {
        throw WireError("a picture whose pixels do not fill it");
    }
    return picture;
}

// Starts a message with the 9 bytes all of them share, the tag and then the id. Both decoders read
// these two before anything else.
WireWriter begin(Tag tag, std::uint64_t id) {
    WireWriter out;
    out.u8(static_cast<std::uint8_t>(tag));
    out.u64(id);
    return out;
}

} // namespace

// Two absent pictures are equal. Once the first line has found both present or both absent,
// testing one of them is enough before reading the other.
bool WorkerReply::Thumbnail::operator==(const Thumbnail& other) const {
    if (picture.has_value() != other.picture.has_value()) return false;
    if (!picture) return true;
    return picture->width == other.picture->width && picture->height == other.picture->height &&
           picture->pixels == other.picture->pixels;
}

// Each handler writes its tag and then its fields in the order `decodeRequest` reads them. A new
// kind of request needs a tag, a handler here and a case there.
Bytes encodeRequest(const WorkerRequest& request) {
    return std::visit(
        Overloaded{
            [&](const WorkerRequest::Select& select) {
                WireWriter out = begin(Tag::select, request.id);
                writePaths(out, select.paths);
                return out.take();
            },
            [&](const WorkerRequest::Offers& offers) {
                WireWriter out = begin(Tag::offers, request.id);
                writeFiles(out, offers.files);
                return out.take();
            },
            [&](const WorkerRequest::Thumbnail& thumbnail) {
                WireWriter out = begin(Tag::thumbnail, request.id);
                writeFile(out, thumbnail.file);
                out.i32(thumbnail.maxPixels);
                return out.take();
            },
            [&](const WorkerRequest::Run& run) {
                WireWriter out = begin(Tag::run, request.id);
                writeConversion(out, run.conversion);
                writeFiles(out, run.files);
                writeSettings(out, run.settings);
                return out.take();
            },
            [&](const WorkerRequest::Cancel&) { return begin(Tag::cancel, request.id).take(); },
        },
        request.body);
}

WorkerRequest decodeRequest(const Bytes& message) {
    WireReader in(message);
    const auto tag = static_cast<Tag>(in.u8());
    // A cancellation has no fields, so it serves as the starting body: its case below has nothing
    // to do, and the other cases replace it.
    WorkerRequest request{in.u64(), WorkerRequest::Cancel{}};
    switch (tag) {
    case Tag::select: request.body = WorkerRequest::Select{readPaths(in)}; break;
    case Tag::offers: request.body = WorkerRequest::Offers{readFiles(in)}; break;
    case Tag::thumbnail: {
        InputFile file = readFile(in);
        const int maxPixels = in.i32();
        // The size asked for is held to the same bound as the pictures in `readPicture`, and zero
        // or less is refused.
        if (maxPixels < 1 || maxPixels > maxThumbnailPixels) throw WireError("a thumbnail of an impossible size");
        request.body = WorkerRequest::Thumbnail{std::move(file), maxPixels};
        break;
    }
    case Tag::run: {
        const Conversion conversion = readConversion(in);
        std::vector<InputFile> files = readFiles(in);
        // Values in a braced list are evaluated from left to right, and the files were already
        // read above, so the settings are read last, as they were written.
        request.body = WorkerRequest::Run{conversion, std::move(files), readSettings(in)};
        break;
    }
    case Tag::cancel: break;
    // Reply tags end here too, not only numbers without a tag.
    default: throw WireError("an unknown request");
    }
    in.finish();
    return request;
}

// The reply's id is written as it is given; it is what `decodeReply` later looks up the limits by.
Bytes encodeReply(const WorkerReply& reply) {
    return std::visit(
        Overloaded{
            [&](const WorkerReply::Ready& ready) {
                WireWriter out = begin(Tag::ready, reply.id);
                out.u32(ready.version);
                return out.take();
            },
            [&](const WorkerReply::Selection& selection) {
                WireWriter out = begin(Tag::selection, reply.id);
                writeFiles(out, selection.selection.files);
                writePaths(out, selection.selection.unsupported);
                return out.take();
            },
            [&](const WorkerReply::Offers& offers) {
                WireWriter out = begin(Tag::offerList, reply.id);
                out.count(offers.offers.size());
                for (const ConversionOffer& offer : offers.offers) writeOffer(out, offer);
                return out.take();
            },
            [&](const WorkerReply::Thumbnail& thumbnail) {
                WireWriter out = begin(Tag::picture, reply.id);
                writePicture(out, thumbnail.picture);
                return out.take();
            },
            [&](const WorkerReply::Progress& progress) {
                WireWriter out = begin(Tag::progress, reply.id);
                out.f64(progress.done);
                out.i32(progress.total);
                return out.take();
            },
            [&](const WorkerReply::Outcome& outcome) {
                WireWriter out = begin(Tag::outcome, reply.id);
                writeOutcome(out, outcome.outcome);
                return out.take();
            },
        },
        reply.body);
}

// Decodes with default `ReplyLimits` whatever the id, for callers that have no request to measure
// the reply against.
WorkerReply decodeReply(const Bytes& message) {
    return decodeReply(message, [](std::uint64_t) { return ReplyLimits{}; });
}

// `limitsFor` is called with the id from the message, after the header is read and before the
// first list, so it has to answer for ids it does not know.
WorkerReply decodeReply(const Bytes& message, const std::function<ReplyLimits(std::uint64_t id)>& limitsFor) {
    WireReader in(message);
    const auto tag = static_cast<Tag>(in.u8());
    WorkerReply reply{in.u64(), WorkerReply::Ready{}};
    // Asked only of the replies that hold lists.
    const auto limits = [&] { return limitsFor(reply.id); };
    switch (tag) {
    case Tag::ready: reply.body = WorkerReply::Ready{in.u32()}; break;
    case Tag::selection: {
        const std::size_t most = limits().selected;
        InputSelection selection;
        selection.files = readFiles(in, most);
        // Both lists share one allowance: with 5 paths asked about and 3 files read, at most 2
        // unsupported ones may follow. `readFiles` has refused more than `most`, so the
        // subtraction cannot wrap.
        selection.unsupported = readPaths(in, most - selection.files.size(), "files");
        reply.body = WorkerReply::Selection{std::move(selection)};
        break;
    }
    case Tag::offerList: {
        // An offer takes at least 11 bytes: 1 for the case, 4 for the group, 4 for the title's
        // length and 2 flags. The 8 used here is a looser bound, so it turns down no list that
        // could really fit.
        const std::size_t n = readCount(in, 8, limits().offers, "offers");
        std::vector<ConversionOffer> offers;
        offers.reserve(n);
        for (std::size_t i = 0; i < n; ++i) offers.push_back(readOffer(in));
        reply.body = WorkerReply::Offers{std::move(offers)};
        break;
    }
    case Tag::picture: reply.body = WorkerReply::Thumbnail{readPicture(in)}; break;
    case Tag::progress: {
        // Read in its own statement to keep the order of the message: the amount done, then the
        // total.
        const double done = in.f64();
        reply.body = WorkerReply::Progress{done, in.i32()};
        break;
    }
    case Tag::outcome: reply.body = WorkerReply::Outcome{readOutcome(in, limits())}; break;
    default: throw WireError("an unknown reply");
    }
    // Reached only when the body read without error; bytes beyond it mean that the two sides
    // disagree on the layout, so the reply is refused as a whole.
    in.finish();
    return reply;
}

} // namespace ostrel
