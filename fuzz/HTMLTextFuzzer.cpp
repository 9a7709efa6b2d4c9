// Feeds arbitrary bytes to the linear HTML scans: the nesting depth, the tag-dropping text, the
// outline that cuts HTML into chunks and the tables past a depth made blocks. Besides the sanitizers'
// findings it stops on text that is not well-formed UTF-8, on cuts out of order or outside the HTML,
// and on tables left nested past the depth.
#include "text/HTMLText.h"
#include "text/UTF8.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 3> starts{"p", "div", "h1"};
constexpr std::array<std::string_view, 2> reopen{"div", "b"};
constexpr std::array<std::string_view, 1> neverFirst{"table"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    (void)ostrel::htmlNestingDepth(html, 64);
    if (!ostrel::isValidUTF8(ostrel::plainTextOfHTMLTags(html))) std::abort();
    const ostrel::HTMLOutline outline = ostrel::htmlOutline(html, 8, {starts, reopen, 4, neverFirst});
    std::size_t previous = outline.contentStart;
    for (const ostrel::HTMLCut& cut : outline.cuts) {
        if (cut.offset <= previous || cut.offset >= size || html[cut.offset] != '<' || cut.reopen.size() > 4) {
            std::abort();
        }
        previous = cut.offset;
    }
    const std::string blocks = ostrel::htmlWithTablesAsBlocksPast(html, 2);
    if (ostrel::htmlNesting(blocks, {1'000'000, 1'000'000}).tables > 2) std::abort();
    return 0;
}
