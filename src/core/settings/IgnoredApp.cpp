/*
 * Converts the list of ignored applications to JSON bytes and back. JSON problems in either
 * direction come out as an absent result.
 */
#include "settings/IgnoredApp.h"

#include <nlohmann/json.hpp>

namespace ostrel {

std::optional<Bytes> encodeIgnoredApps(const std::vector<IgnoredApp>& apps) {
    auto json = nlohmann::ordered_json::array();
    for (const IgnoredApp& app : apps) {
        nlohmann::ordered_json entry;
        entry["bundleID"] = app.bundleID;
        entry["name"] = app.name;
        json.push_back(std::move(entry));
    }
    // dump() is the step that checks UTF-8: it throws on an invalid text, so the loop above can
    // store the strings unchecked.
    try {
        return toBytes(json.dump());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<IgnoredApp>> decodeIgnoredApps(const Bytes& data) {
    // With exceptions turned off, malformed text parses to a discarded value, which fails the
    // array test below. "[]" passes and gives an empty list, not an absent one.
    const auto json = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (!json.is_array()) return std::nullopt;
    std::vector<IgnoredApp> apps;
    apps.reserve(json.size());
    for (const auto& entry : json) {
        if (!entry.is_object()) return std::nullopt;
        const auto bundleID = entry.find("bundleID");
        const auto name = entry.find("name");
        if (bundleID == entry.end() || name == entry.end() || !bundleID->is_string() || !name->is_string()) {
            return std::nullopt;
        }
        apps.push_back({bundleID->get<std::string>(), name->get<std::string>()});
    }
    return apps;
}

} // namespace ostrel
