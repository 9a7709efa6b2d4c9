#pragma once

#include "document/StyledText.h"

#include <filesystem>
#include <stop_token>
#include <string_view>

namespace ostrel {

// The text of a PDF with the character attributes poppler reports (font, size, underline, colour);
// weight and slant come from the font's name.
namespace PDFText {

// The text of every page in page order, pages with text separated by two line feeds without
// attributes. Throws ConversionError: unreadablePDF, lockedPDF, emptyPDF (no pages), damagedPDF (a
// page it counts cannot be found), noTextInPDF (nothing but white space); CancellationError when
// `stop` is requested before a page.
StyledText extract(const std::filesystem::path& file, std::stop_token stop = {});

// The style a PDF font name stands for: "ABCDEF+Helvetica-BoldOblique" is the family "Helvetica",
// bold and italic; the subset tag goes, and the part after a hyphen or comma names the style.
TextStyle styleOfFont(std::string_view pdfFontName);

} // namespace PDFText

} // namespace ostrel
