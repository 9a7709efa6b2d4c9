/*
 * Walks the text once by grapheme cluster, collecting the cut position and the figures together.
 * The walk goes on past the limit because the counts describe the whole text, not just the part
 * shown. The code guess is then made from the line, indentation and symbol totals.
 */
#include "text/TextPreview.h"

#include "text/Graphemes.h"

namespace ostrel {

namespace {

bool isSymbol(std::string_view cluster) {
    return cluster.size() == 1 && std::string_view("{};<>=").find(cluster[0]) != std::string_view::npos;
}

} // namespace

TextPreview makeTextPreview(std::string_view utf8, std::size_t limit) {
    TextPreview preview;
    std::size_t characters = 0;
    // The count is already 1 at its first comparison with the limit, so a limit of 0 needs its cut
    // set here.
    std::size_t cut = limit == 0 ? 0 : utf8.size();
    std::size_t offset = 0;
    std::int64_t indented = 0;
    std::int64_t symbols = 0;
    // At the start of a line: the spaces it began with so far, or -1 once its indentation is decided.
    int leadingSpaces = 0;

    forEachGrapheme(utf8, [&](std::string_view cluster) {
        ++characters;
        offset += cluster.size();
        if (characters == limit) cut = offset;
        if (cluster == "\n") {
            ++preview.lineCount;
            leadingSpaces = 0;
            return true;
        }
        if (leadingSpaces >= 0) {
            // A tab counts only as the very first character; after a space it settles the line as
            // not indented.
            if (cluster == "\t" && leadingSpaces == 0) {
                ++indented;
                leadingSpaces = -1;
            } else if (cluster == " ") {
                if (++leadingSpaces == 4) {
                    ++indented;
                    leadingSpaces = -1;
                }
            } else {
                leadingSpaces = -1;
            }
        }
        if (isSymbol(cluster)) ++symbols;
        return true;
    });

    preview.characterCount = static_cast<std::int64_t>(characters);
    if (characters > limit) {
        // The 4 extra bytes are the line feed and the three of the ellipsis in UTF-8.
        preview.shown.reserve(cut + 4);
        preview.shown.append(utf8.substr(0, cut));
        preview.shown.append("\n\u2026");
    } else {
        preview.shown.assign(utf8);
    }
    const auto lines = preview.lineCount;
    // Both tests are strict: with 4 lines, 1 indented line gives 0.25 and is not enough, and
    // neither are 4 symbols.
    preview.looksLikeCode = lines >= 3 && (static_cast<double>(indented) / static_cast<double>(lines) > 0.25 ||
                                           symbols > lines);
    return preview;
}

} // namespace ostrel
