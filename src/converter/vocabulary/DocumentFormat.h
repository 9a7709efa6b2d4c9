#pragma once

#include <array>
#include <string_view>

namespace ostrel::DocumentFormat {

// The document types the document converter reads.
inline constexpr std::string_view docx = "org.openxmlformats.wordprocessingml.document";
inline constexpr std::string_view doc = "com.microsoft.word.doc";
inline constexpr std::string_view rtf = "public.rtf";
inline constexpr std::string_view html = "public.html";

// Word DOCX, Word DOC, RTF and HTML, in this order.
inline constexpr std::array<std::string_view, 4> readableTypes{docx, doc, rtf, html};

} // namespace ostrel::DocumentFormat
