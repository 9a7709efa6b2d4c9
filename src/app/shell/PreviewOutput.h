#pragma once

#include <functional>
#include <string_view>

namespace ostrel {

// Where the developer previews report what happened: one line each, "preview: " and the text.
// `flush` says whether the line must be out at once (a reader waits for it) or may wait in the
// buffer.
using PreviewWriter = std::function<void(std::string_view text, bool flush)>;

// The program's writer: standard output.
void writePreviewLine(std::string_view text, bool flush);

} // namespace ostrel
