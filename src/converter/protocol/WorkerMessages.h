#pragma once

#include "base/Bytes.h"
#include "image/RGBAThumbnail.h"
#include "input/InputSelection.h"
#include "vocabulary/Conversion.h"
#include "vocabulary/ConversionOffer.h"
#include "vocabulary/ConversionOutcome.h"
#include "vocabulary/ConversionSettings.h"
#include "vocabulary/InputFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

namespace ostrel {

// The messages between the tray program and its converter process, ostrel-convert. Each is the body
// of one frame (FrameReader) on the socket between them: a type byte, the request's number, then the
// fields in the order declared here (WireFormat). docs/architecture.md describes the exchange.

// Said by the converter process first; a process of another version is not talked to.
inline constexpr std::uint32_t workerProtocolVersion = 1;

// What the tray asks. Every request carries a number of the tray's choosing; the answers to it carry
// the same number.
struct WorkerRequest {
    // Detect these files: answered by a Selection.
    struct Select {
        std::vector<std::filesystem::path> paths;
        bool operator==(const Select&) const = default;
    };
    // The offers for these files: answered by Offers.
    struct Offers {
        std::vector<InputFile> files;
        bool operator==(const Offers&) const = default;
    };
    // A picture of the file's content at most `maxPixels` on its longer side: answered by Thumbnail.
    struct Thumbnail {
        InputFile file;
        int maxPixels = 0;
        bool operator==(const Thumbnail&) const = default;
    };
    // Convert: answered by any number of Progress reports, then one Outcome.
    struct Run {
        Conversion conversion;
        std::vector<InputFile> files;
        ConversionSettings settings;
        bool operator==(const Run&) const = default;
    };
    // Stop the request with this number: a search or a picture is answered no more, a run ends with
    // what it saved, marked as cancelled.
    struct Cancel {
        bool operator==(const Cancel&) const = default;
    };

    using Body = std::variant<Select, Offers, Thumbnail, Run, Cancel>;

    std::uint64_t id = 0;
    Body body;

    bool operator==(const WorkerRequest&) const = default;
};

// What the converter process says.
struct WorkerReply {
    struct Ready {
        std::uint32_t version = workerProtocolVersion;
        bool operator==(const Ready&) const = default;
    };
    struct Selection {
        InputSelection selection;
        bool operator==(const Selection&) const = default;
    };
    struct Offers {
        std::vector<ConversionOffer> offers;
        bool operator==(const Offers&) const = default;
    };
    struct Thumbnail {
        std::optional<RGBAImage> picture;
        bool operator==(const Thumbnail& other) const;
    };
    struct Progress {
        double done = 0;
        int total = 0;
        bool operator==(const Progress&) const = default;
    };
    struct Outcome {
        ConversionOutcome outcome;
        bool operator==(const Outcome&) const = default;
    };

    using Body = std::variant<Ready, Selection, Offers, Thumbnail, Progress, Outcome>;

    std::uint64_t id = 0;  // 0 for Ready
    Body body;

    bool operator==(const WorkerReply&) const = default;
};

// The largest side of a thumbnail either side accepts.
inline constexpr int maxThumbnailPixels = 1024;

Bytes encodeRequest(const WorkerRequest& request);
// Throws WireError when `message` is not a whole, valid request.
WorkerRequest decodeRequest(const Bytes& message);

// The most entries each list of one reply may hold. A reply that announces more is refused as it is
// read, before any of its lists is made.
struct ReplyLimits {
    static constexpr std::size_t any = std::numeric_limits<std::size_t>::max();

    std::size_t selected = any;  // a selection's files and unsupported paths together
    std::size_t offers = any;
    std::size_t saved = any;     // an outcome's saved files
    std::size_t failures = any;  // an outcome's failures

    static ReplyLimits none() { return {0, 0, 0, 0}; }
};

Bytes encodeReply(const WorkerReply& reply);
// Throws WireError when `message` is not a whole, valid reply: the tray reads what the converter
// process says as it would read a file, and a broken or hostile process can say anything.
WorkerReply decodeReply(const Bytes& message);
// As above, and throws WireError when a list holds more than `limitsFor` allows for the request the
// reply names.
WorkerReply decodeReply(const Bytes& message, const std::function<ReplyLimits(std::uint64_t id)>& limitsFor);

} // namespace ostrel
