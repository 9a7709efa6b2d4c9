/*
 * Maps input kinds to their text form and back, with the switch as the single table for both
 * directions.
 */
#include "vocabulary/InputKind.h"

namespace ostrel {

std::string_view rawValue(InputKind kind) {
    switch (kind) {
    case InputKind::image: return "image";
    case InputKind::svg: return "svg";
    case InputKind::pdf: return "pdf";
    case InputKind::video: return "video";
    case InputKind::audio: return "audio";
    case InputKind::document: return "document";
    }
    return "image";
}

std::optional<InputKind> inputKindFromRawValue(std::string_view raw) {
    // Searching through rawValue keeps both directions in step, but a kind left out of
    // allInputKinds would never be found.
    for (InputKind kind : allInputKinds) {
        if (rawValue(kind) == raw) return kind;
    }
    return std::nullopt;
}

} // namespace ostrel
