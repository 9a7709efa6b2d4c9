#pragma once

#include "base/Bytes.h"
#include "base/Hash.h"

#include <string>

namespace ostrel {

// One pasteboard representation: a type identifier and the bytes exactly as the pasteboard gave them.
struct ClipRepresentation {
    std::string type;
    Bytes data;

    bool operator==(const ClipRepresentation&) const = default;
};

} // namespace ostrel

template <>
struct std::hash<ostrel::ClipRepresentation> {
    std::size_t operator()(const ostrel::ClipRepresentation& rep) const noexcept {
        return ostrel::Hasher().add(rep.type).add(rep.data).value();
    }
};
