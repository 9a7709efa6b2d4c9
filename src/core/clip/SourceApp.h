#pragma once

#include "base/Hash.h"

#include <optional>
#include <string>

namespace ostrel {

// The application in front when something was copied; both fields are absent when none was.
struct SourceApp {
    std::optional<std::string> bundleID;
    std::optional<std::string> name;

    bool operator==(const SourceApp&) const = default;
};

} // namespace ostrel

template <>
struct std::hash<ostrel::SourceApp> {
    std::size_t operator()(const ostrel::SourceApp& app) const noexcept {
        return ostrel::Hasher().add(app.bundleID).add(app.name).value();
    }
};
