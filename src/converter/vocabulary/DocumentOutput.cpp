/*
 * Maps the two document outputs to their raw names, button titles and file extensions, and a raw
 * name back to its output.
 */
#include "vocabulary/DocumentOutput.h"

namespace ostrel {

std::string_view rawValue(DocumentOutput output) {
    switch (output) {
    case DocumentOutput::pdf: return "pdf";
    case DocumentOutput::plainText: return "plainText";
    }
    // Reached only by a value outside the enumerators, which is treated as PDF, as in title() and
    // fileExtension().
    return "pdf";
}

std::optional<DocumentOutput> documentOutputFromRawValue(std::string_view raw) {
    for (DocumentOutput output : allDocumentOutputs) {
        // Raw names are not extensions: "plainText" is found here, "txt" gives nullopt.
        if (rawValue(output) == raw) return output;
    }
    return std::nullopt;
}

std::string_view title(DocumentOutput output) {
    switch (output) {
    case DocumentOutput::pdf: return "PDF";
    case DocumentOutput::plainText: return "Text";
    }
    return "PDF";
}

std::string_view fileExtension(DocumentOutput output) {
    switch (output) {
    case DocumentOutput::pdf: return "pdf";
    case DocumentOutput::plainText: return "txt";
    }
    return "pdf";
}

} // namespace ostrel
