// Feeds arbitrary bytes to the linear HTML scans: the nesting depth and the tag-dropping text. Besides
// the sanitizers' findings it stops on text that is not well-formed UTF-8.
#include "text/HTMLText.h"
#include "text/UTF8.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    (void)ostrel::htmlNestingDepth(html, 64);
    if (!ostrel::isValidUTF8(ostrel::plainTextOfHTMLTags(html))) std::abort();
    return 0;
}
