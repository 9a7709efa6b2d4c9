#pragma once

#include "base/Bytes.h"

#include <cstddef>
#include <string>

namespace ostrel {

// Qt's rich-text reader takes time that grows much faster than the document when elements nest
// deeply, so it only reads documents within these limits; larger or deeper ones get their text from
// the tag-dropping scan of the core (plainTextOfHTMLTags), which is linear.
inline constexpr std::size_t htmlReaderMaxBytes = 512 * 1024;
inline constexpr std::size_t htmlReaderMaxDepth = 64;

// The text that HTML shows, as UTF-8, read with Qt's rich-text reader without loading anything it
// refers to. The character set comes from a byte-order mark or the document's own declaration,
// else UTF-8. Paragraphs and line breaks become line feeds and non-breaking spaces ordinary spaces;
// the object-replacement characters (U+FFFC) that pictures leave are dropped, so HTML holding only
// a picture gives empty text. Documents beyond the limits above are read by the tag-dropping scan
// instead. Safe on any thread; needs a QGuiApplication.
std::string plainTextFromHTML(const Bytes& html);

} // namespace ostrel
