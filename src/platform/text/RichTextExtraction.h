#pragma once

#include "base/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// The plain text of a rich-text representation, for items that the clipboard offered without plain
// text (the extraction function of CaptureRules::addingPlainText). "public.rtf" is read by the RTF
// extractor of the core and is absent when the bytes are not RTF; "com.apple.flat-rtfd" is never
// offered on Linux and gives absent; anything else is read as HTML. Needs a QGuiApplication.
std::optional<std::string> extractPlainText(std::string_view type, const Bytes& data);

} // namespace ostrel
