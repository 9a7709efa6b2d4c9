// Feeds arbitrary bytes to the RTF text extractor. Besides the sanitizers' findings it stops on text
// that is not well-formed UTF-8.
#include "text/RTFText.h"
#include "text/UTF8.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = ostrel::plainTextFromRTF(std::string_view(reinterpret_cast<const char*>(data), size));
    if (text && !ostrel::isValidUTF8(*text)) std::abort();
    return 0;
}
