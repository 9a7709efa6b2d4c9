#pragma once

#include "base/Bytes.h"
#include "base/Hash.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// An application whose copies are never saved, identified by its application id (the desktop-file id
// on this platform).
struct IgnoredApp {
    std::string bundleID;
    std::string name;

    const std::string& id() const { return bundleID; }

    bool operator==(const IgnoredApp&) const = default;
};

// The stored form: a JSON array of objects with the string members "bundleID" and "name". Absent when
// a text is not valid UTF-8.
std::optional<Bytes> encodeIgnoredApps(const std::vector<IgnoredApp>& apps);

// Absent unless the data is such an array and every element has both strings; other members are
// ignored. One bad element makes the whole list unreadable.
std::optional<std::vector<IgnoredApp>> decodeIgnoredApps(const Bytes& data);

} // namespace ostrel

template <>
struct std::hash<ostrel::IgnoredApp> {
    std::size_t operator()(const ostrel::IgnoredApp& app) const noexcept {
        return ostrel::Hasher().add(app.bundleID).add(app.name).value();
    }
};
