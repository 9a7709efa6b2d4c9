#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// The text an RTF document shows, as UTF-8, or absent when the data is not RTF (it must start with
// "{\rtf", after optional white space) or nests groups deeper than any real document does.
//
// Reads groups and control words; decodes \'hh bytes and raw 8-bit bytes through the code page the
// document declares (\ansicpgN, \mac, \pc, \pca; Windows-1252 by default), \uN characters with their
// \ucN fallbacks skipped, and the escaped symbols. \par, \line, \sect, \page and \row become line
// breaks, \tab and \cell tabs. Font, colour and style tables, document information, pictures, object
// data, field instructions, headers, footers, footnotes and every \* destination are skipped; a
// field's result is kept. Control characters other than tab and line feed are dropped. A document
// cut short gives the text read so far.
std::optional<std::string> plainTextFromRTF(std::string_view rtf);

} // namespace ostrel
