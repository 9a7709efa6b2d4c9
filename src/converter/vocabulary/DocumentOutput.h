#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

// What a document is turned into.
enum class DocumentOutput { pdf, plainText };

inline constexpr std::array<DocumentOutput, 2> allDocumentOutputs{DocumentOutput::pdf, DocumentOutput::plainText};

std::string_view rawValue(DocumentOutput output);
std::optional<DocumentOutput> documentOutputFromRawValue(std::string_view raw);

// "PDF", "Text".
std::string_view title(DocumentOutput output);

// "pdf", "txt".
std::string_view fileExtension(DocumentOutput output);

} // namespace ostrel
