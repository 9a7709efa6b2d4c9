#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// The text in Unicode's canonical composed form (NFC), so that canonically equivalent texts become
// equal byte for byte and compare in code point order. Ill-formed UTF-8 reads as U+FFFD.
std::string composedForm(std::string_view utf8);

} // namespace ostrel
