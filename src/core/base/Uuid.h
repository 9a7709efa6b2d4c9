#pragma once

#include <string>

namespace ostrel {

// A new random UUID in its standard 36-character form, upper-case hexadecimal digits.
std::string newUuidString();

} // namespace ostrel
