#include "text/RichTextExtraction.h"

#include "text/HTMLPlainText.h"
#include "clip/PasteboardType.h"
#include "text/RTFText.h"

namespace ostrel {

std::optional<std::string> extractPlainText(std::string_view type, const Bytes& data) {
    if (type == PasteboardType::rtf) {
        return plainTextFromRTF(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    }
    // Flat RTFD is a macOS serialisation that no Linux application writes; there is nothing to read.
    if (type == PasteboardType::rtfd) return std::nullopt;
    return plainTextFromHTML(data);
}

} // namespace ostrel
