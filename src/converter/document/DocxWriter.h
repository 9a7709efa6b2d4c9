#pragma once

#include "base/Bytes.h"
#include "document/StyledText.h"

namespace ostrel {

// Writes styled text as a Word document (.docx): one paragraph per line, each run with its font
// family, size, weight, slant, underline and colour, on A4 pages with one-inch margins. Only
// characters XML 1.0 allows reach the file; tabs stay tabs.
namespace DocxWriter {

// Throws ConversionError::encodingFailed("Word") when the package cannot be made.
Bytes write(const StyledText& text);

// The XML of the main document part alone, as `write` puts it into the package.
std::string documentXML(const StyledText& text);

} // namespace DocxWriter

} // namespace ostrel
