#pragma once

#include "base/Bytes.h"

#include <QString>

namespace ostrel {

// Turning the bytes of text files into text.
namespace TextDecoding {

// Plain text: UTF-8 or UTF-16 (either byte order) when a byte-order mark says so, which is left
// out; else UTF-8 when the bytes are well-formed UTF-8; else the legacy 8-bit Windows-1252.
QString plainText(const Bytes& bytes);

// HTML: as plain text, except that without a byte-order mark a UTF-16 or ISO-8859-1 encoding the
// document declares is taken first (ISO-8859-1 read as Windows-1252, as browsers do).
QString html(const Bytes& bytes);

// The HTML of `html` in UTF-8: its own bytes when they are UTF-8 already.
Bytes htmlAsUTF8(Bytes bytes);

// Windows-1252: ISO-8859-1 with printable characters in 0x80…0x9F; its five unassigned bytes become
// the C1 controls of the same value.
QString windows1252(const Bytes& bytes);

} // namespace TextDecoding

} // namespace ostrel
