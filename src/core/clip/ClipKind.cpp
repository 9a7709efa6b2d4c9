#include "clip/ClipKind.h"

namespace ostrel {

std::string_view rawValue(ClipKind kind) {
    switch (kind) {
    case ClipKind::text: return "text";
    case ClipKind::link: return "link";
    case ClipKind::color: return "color";
    case ClipKind::image: return "image";
    case ClipKind::file: return "file";
    }
    return "text";
}

std::optional<ClipKind> clipKindFromRawValue(std::string_view raw) {
    for (ClipKind kind : allClipKinds) {
        if (rawValue(kind) == raw) return kind;
    }
    return std::nullopt;
}

} // namespace ostrel
