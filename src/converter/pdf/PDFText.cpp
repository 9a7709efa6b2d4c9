/*
 * Reads a PDF page by page into one styled text. Each page's text arrives as a single UTF-8 string
 * with a separate list of attribute ranges; the string is cut along those ranges into styled runs,
 * and the pages' runs are then joined in page order. poppler counts its ranges in characters while
 * the string is cut by bytes, so a table of offsets translates between the two.
 */
#include "pdf/PDFText.h"

#include "pdf/PDFDocument.h"
#include "text/AsciiCase.h"
#include "text/WhiteSpace.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace ostrel::PDFText {

namespace {

constexpr std::string_view pageSeparator = "\n\n";

// Six capitals, a plus sign and at least one character more: "ABCDEF+Arial" passes and a bare
// "ABCDEF+" does not, so taking seven characters off never leaves an empty name.
bool isSubsetTag(std::string_view name) {
    return name.size() > 7 && name[6] == '+' &&
           std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Rounds to the nearest step, as 65535 is 255 × 257: 128 gives 0, 129 gives 1 and 65535 gives 255.
// The sum is an int, so it cannot wrap at 16 bits.
std::uint8_t eightBits(guint16 channel) { return static_cast<std::uint8_t>((channel + 128) / 257); }

TextStyle styleOf(const PopplerTextAttributes& attributes) {
    TextStyle style = styleOfFont(attributes.font_name ? attributes.font_name : "");
    // A size that is zero, negative or not finite is ignored, and the style keeps its default.
    if (std::isfinite(attributes.font_size) && attributes.font_size > 0) style.pointSize = attributes.font_size;
    style.underline = attributes.is_underlined;
    style.colour = TextColour{eightBits(attributes.color.red), eightBits(attributes.color.green),
                              eightBits(attributes.color.blue)};
    return style;
}

// The byte offset of every character of the UTF-8 text, and the text's length at the end.
std::vector<std::size_t> characterOffsets(std::string_view utf8) {
    std::vector<std::size_t> offsets;
    offsets.reserve(utf8.size() + 1);
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        // UTF-8 continuation bytes have the form 10xxxxxx and start no character: "aé" is three
        // bytes long and gives the offsets 0, 1 and 3, the last being the end.
        if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80) offsets.push_back(at);
    }
    offsets.push_back(utf8.size());
    return offsets;
}

// One page's text with its attributes: each attribute covers the characters from its start to its
// end index, both included; characters no attribute covers keep none.
StyledText pageText(PopplerPage* page) {
    StyledText styled;
    std::unique_ptr<char, decltype(&g_free)> text(poppler_page_get_text(page), g_free);
    if (!text || !*text) return styled;
    const std::string_view all(text.get());
    const std::vector<std::size_t> offsets = characterOffsets(all);
    const auto characterCount = static_cast<long>(offsets.size() - 1);
    const auto byteAt = [&](long character) {
        return offsets[static_cast<std::size_t>(std::clamp(character, 0L, characterCount))];
    };

    GList* attributes = poppler_page_get_text_attributes(page);
    long next = 0;  // the first character not yet appended
    for (GList* item = attributes; item; item = item->next) {
        const auto* range = static_cast<const PopplerTextAttributes*>(item->data);
        // Starting no earlier than `next` keeps overlapping ranges from repeating text: after a
        // range 0–4, a range 3–7 adds only the characters 5–7.
        const long start = std::max<long>(range->start_index, next);
        const long end = std::min<long>(range->end_index + 1L, characterCount);
        if (start >= end) continue;
        // Characters between the previous range and this one go in without a style, so no text is
        // lost.
        styled.append(all.substr(byteAt(next), byteAt(start) - byteAt(next)));
        styled.append(all.substr(byteAt(start), byteAt(end) - byteAt(start)), styleOf(*range));
        next = end;
    }
    poppler_page_free_text_attributes(attributes);
    styled.append(all.substr(byteAt(next)));
    return styled;
}

} // namespace

TextStyle styleOfFont(std::string_view pdfFontName) {
    std::string_view name = pdfFontName;
    if (isSubsetTag(name)) name.remove_prefix(7);
    // Without a separator `split` is npos and the whole name becomes the family; a "Bold" inside
    // such a name does not make the style bold.
    const std::size_t split = name.find_first_of("-,");
    TextStyle style;
    style.fontFamily = std::string(name.substr(0, split));
    const std::string variant = split == std::string_view::npos ? std::string() : asciiLowercase(name.substr(split + 1));
    const auto has = [&](std::string_view word) { return variant.find(word) != std::string::npos; };
    style.bold = has("bold") || has("black") || has("heavy") || has("semibold") || has("demi");
    style.italic = has("italic") || has("oblique");
    return style;
}

StyledText extract(const std::filesystem::path& file, std::stop_token stop) {
    const PDFDocument document = PDFDocument::open(file);
    const int pageCount = document.pageCount();
    if (pageCount <= 0) throw ConversionError::emptyPDF();

    StyledText collected;
    for (int index = 0; index < pageCount; ++index) {
        throwIfCancelled(stop);
        const PDFPage page = document.page(index);
        // A page the document counts but cannot give: its page tree is broken or loops.
        if (!page) throw ConversionError::damagedPDF();
        StyledText text = pageText(page.get());
        if (text.empty()) continue;
        // The separator is added only ahead of further text, so empty pages leave no extra line
        // feeds.
        if (!collected.empty()) collected.append(pageSeparator);
        for (StyledText::Run& run : text.runs) collected.append(run.text, run.style);
    }
    // Pages holding nothing but spaces do add to `collected`, so testing it for emptiness alone
    // would miss them.
    if (trimmingWhiteSpace(collected.characters()).empty()) throw ConversionError::noTextInPDF();
    return collected;
}

} // namespace ostrel::PDFText
