#include "clip/ClipFilter.h"

namespace ostrel {

std::string_view rawValue(ClipFilter filter) {
    switch (filter) {
    case ClipFilter::all: return "all";
    case ClipFilter::text: return "text";
    case ClipFilter::links: return "links";
    case ClipFilter::images: return "images";
    case ClipFilter::files: return "files";
    }
    return "all";
}

std::optional<ClipFilter> clipFilterFromRawValue(std::string_view raw) {
    for (ClipFilter filter : allClipFilters) {
        if (rawValue(filter) == raw) return filter;
    }
    return std::nullopt;
}

std::optional<std::set<ClipKind>> kinds(ClipFilter filter) {
    switch (filter) {
    case ClipFilter::all: return std::nullopt;
    case ClipFilter::text: return std::set<ClipKind>{ClipKind::text, ClipKind::color};
    case ClipFilter::links: return std::set<ClipKind>{ClipKind::link};
    case ClipFilter::images: return std::set<ClipKind>{ClipKind::image};
    case ClipFilter::files: return std::set<ClipKind>{ClipKind::file};
    }
    return std::nullopt;
}

} // namespace ostrel
