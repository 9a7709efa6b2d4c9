#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace ostrel::JsonNumbers {

// A JSON number that is a whole number from 0 to 2^32 − 1 (written with or without a fraction part);
// absent for anything else, truth values included.
inline std::optional<std::uint32_t> uint32(const nlohmann::json& json) {
    constexpr std::uint64_t max = std::numeric_limits<std::uint32_t>::max();
    if (json.is_number_unsigned()) {
        const auto value = json.get<std::uint64_t>();
        if (value <= max) return static_cast<std::uint32_t>(value);
    } else if (json.is_number_integer()) {
        const auto value = json.get<std::int64_t>();
        if (value >= 0 && static_cast<std::uint64_t>(value) <= max) return static_cast<std::uint32_t>(value);
    } else if (json.is_number_float()) {
        const auto value = json.get<double>();
        if (value >= 0 && value <= static_cast<double>(max) && std::trunc(value) == value) {
            return static_cast<std::uint32_t>(value);
        }
    }
    return std::nullopt;
}

} // namespace ostrel::JsonNumbers
