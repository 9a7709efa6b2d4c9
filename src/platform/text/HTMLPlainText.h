#pragma once

#include "base/Bytes.h"

#include <string>

namespace ostrel {

// The text that HTML shows, as UTF-8, read with Qt's rich-text reader without loading anything it
// refers to. The character set comes from a byte-order mark or the document's own declaration,
// else UTF-8. Paragraphs and line breaks become line feeds and non-breaking spaces ordinary spaces;
// the object-replacement characters (U+FFFC) that pictures leave are dropped, so HTML holding only
// a picture gives empty text. Needs a QGuiApplication.
std::string plainTextFromHTML(const Bytes& html);

} // namespace ostrel
