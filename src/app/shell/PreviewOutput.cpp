/*
 * Writes a prefixed line to standard output, flushing it on request.
 */
#include "shell/PreviewOutput.h"

#include <cstdio>

namespace ostrel {

void writePreviewLine(std::string_view text, bool flush) {
    std::fwrite("preview: ", 1, 9, stdout);
    // Written by length, as a view need not end in a null.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    if (flush) std::fflush(stdout);
}

} // namespace ostrel
