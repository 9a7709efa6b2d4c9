#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrel {

// Feeds values one after another into a running hash (the combining step of boost::hash_combine,
// widened to 64 bits).
class Hasher {
public:
    template <typename T>
    Hasher& add(const T& value) {
        mix(std::hash<T>{}(value));
        return *this;
    }

    // An absent value feeds a marker that no present value of T produces on its own.
    template <typename T>
    Hasher& add(const std::optional<T>& value) {
        mix(value.has_value() ? 1u : 0u);
        if (value) add(*value);
        return *this;
    }

    template <typename T>
    Hasher& add(const std::vector<T>& values) {
        mix(values.size());
        for (const auto& v : values) add(v);
        return *this;
    }

    Hasher& add(const std::vector<std::uint8_t>& bytes) {
        mix(bytes.size());
        mix(std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        return *this;
    }

    std::size_t value() const { return state_; }

private:
    void mix(std::size_t h) { state_ ^= h + 0x9e3779b97f4a7c15ULL + (state_ << 6) + (state_ >> 2); }

    std::size_t state_ = 0;
};

} // namespace ostrel
