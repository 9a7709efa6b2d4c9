#pragma once

#include "vocabulary/ConversionFailure.h"

#include <ostream>

namespace ostrel {

// Shows failures by their texts in test messages.
inline void PrintTo(const ConversionFailure& failure, std::ostream* out) {
    *out << "{" << failure.fileName << ": " << failure.message << "}";
}

} // namespace ostrel
