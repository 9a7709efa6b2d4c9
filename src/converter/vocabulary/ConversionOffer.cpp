/*
 * Decides from a conversion's case whether its offer shows the quality choice and whether progress
 * within a file is reported.
 */
#include "vocabulary/ConversionOffer.h"

namespace ostrel {

bool ConversionOffer::conversionUsesQuality(const Conversion& conversion) {
    switch (conversion.caseOf()) {
    case Conversion::Case::convert:
    // imageFormat() holds a value for these two cases; a case without an image format must not
    // join them, as the optional is dereferenced here.
    case Conversion::Case::pdfPages: return isLossy(*conversion.imageFormat());
    case Conversion::Case::combinePDF: return true;
    default: return false;
    }
}

bool ConversionOffer::reportsPartialProgress() const {
    switch (conversion.caseOf()) {
    case Conversion::Case::videoResize:
    case Conversion::Case::audio:
    case Conversion::Case::videoToMP4:
    case Conversion::Case::videoToGIF:
    case Conversion::Case::extractAudio: return true;
    default: return false;
    }
}

} // namespace ostrel
