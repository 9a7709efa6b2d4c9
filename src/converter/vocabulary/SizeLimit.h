#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace ostrel {

// An upper bound on an output file's size, in bytes (decimal units).
struct SizeLimit {
    std::int64_t bytes = 0;

    // "<n> KB" below one million bytes, otherwise "<n> MB", both by integer division.
    std::string title() const;

    // 5 MB, 2 MB, 1 MB and 500 KB, in this order.
    static const std::array<SizeLimit, 4>& presets();

    bool operator==(const SizeLimit&) const = default;
};

} // namespace ostrel

template <>
struct std::hash<ostrel::SizeLimit> {
    std::size_t operator()(const ostrel::SizeLimit& limit) const noexcept {
        return std::hash<std::int64_t>{}(limit.bytes);
    }
};
