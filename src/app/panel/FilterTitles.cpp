/*
 * Maps each filter to its title and to the name of its symbol. The switches have no default, so a
 * compiler that checks enum switches can point out a filter left without a case.
 */
#include "panel/FilterTitles.h"

namespace ostrel {

QString filterTitle(ClipFilter filter) {
    switch (filter) {
    case ClipFilter::all: return QStringLiteral("All Types");
    case ClipFilter::text: return QStringLiteral("Text");
    case ClipFilter::links: return QStringLiteral("Links");
    case ClipFilter::images: return QStringLiteral("Images");
    case ClipFilter::files: return QStringLiteral("Files");
    }
    // Reached only for a value outside the cases above.
    return {};
}

std::string_view filterSymbol(ClipFilter filter) {
    switch (filter) {
    case ClipFilter::all: return "square.stack";
    case ClipFilter::text: return "text.alignleft";
    case ClipFilter::links: return "link";
    case ClipFilter::images: return "photo";
    case ClipFilter::files: return "doc";
    }
    return {};
}

} // namespace ostrel
