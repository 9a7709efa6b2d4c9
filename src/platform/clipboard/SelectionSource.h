#pragma once

#include "base/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The current owner of the clipboard selection, asked for its content target by target. One source
// stands for one content: once the selection changes, a new source is made.
class SelectionSource {
public:
    virtual ~SelectionSource() = default;

    // The targets the owner offers, protocol targets (TARGETS, TIMESTAMP, …) included; empty when there
    // is no owner or it did not answer in time.
    virtual std::vector<std::string> targets() = 0;

    // The bytes of one target; absent when the owner refuses it, does not answer in time, or sends more
    // than maxBytes bytes.
    virtual std::optional<Bytes> read(const std::string& target, std::int64_t maxBytes) = 0;
};

} // namespace ostrel
