/*
 * Interprets stored values by their variant alternative. The truth and integer readings accept
 * every alternative, sending text to the small parsers above them and real numbers to realInteger,
 * while the other readings pick out the alternatives they accept and report the rest as absent.
 * Nothing is kept between calls.
 */
#include "settings/SettingReading.h"

#include "base/Overloaded.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>

namespace ostrel::SettingReading {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view skipSpace(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    return text;
}

// Examples: "yes" and " -007" are true; "on", "0" and "0.5" are false, the last because a point,
// not a digit, follows the zeros.
bool textTruth(std::string_view text) {
    text = skipSpace(text);
    if (text.empty()) return false;
    const char first = text.front();
    if (first == 'Y' || first == 'y' || first == 'T' || first == 't') return true;
    // The letters were tested before the sign is dropped, so "+true" is false.
    if (first == '+' || first == '-') text.remove_prefix(1);
    while (!text.empty() && text.front() == '0') text.remove_prefix(1);
    return !text.empty() && text.front() >= '1' && text.front() <= '9';
}

// Stops at the first character that is not a digit: "12 days" gives 12, while "-" and "abc" give
// 0.
std::int64_t textInteger(std::string_view text) {
    text = skipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Accumulate toward the sign so that the most negative value is reachable.
    std::int64_t result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        const int digit = c - '0';
        if (negative) {
            // Tested before multiplying, because signed overflow is undefined. From
            // -922337203685477580, the digit 8 still fits and gives exactly kMin; the digit 9
            // makes the bound -922337203685477579, so kMin is returned at once.
            if (result < (kMin + digit) / 10) return kMin;
            result = result * 10 - digit;
        } else {
            if (result > (kMax - digit) / 10) return kMax;
            result = result * 10 + digit;
        }
    }
    return result;
}

// Casting NaN or an out-of-range double is undefined, so those cases leave first. The upper bound
// is 2^63, since kMax has no exact double; values below it fit. -2.9 becomes -2.
std::int64_t realInteger(double value) {
    if (std::isnan(value)) return 0;
    if (value <= -9223372036854775808.0) return kMin;
    if (value >= 9223372036854775808.0) return kMax;
    return static_cast<std::int64_t>(std::trunc(value));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, which a plain char can
        // hold, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

// NaN needs its own test because it compares unequal to 0.0 and would otherwise read as true.
bool truth(const std::optional<SettingValue>& value) {
    if (!value) return false;
    return std::visit(Overloaded{[](bool b) { return b; }, [](std::int64_t i) { return i != 0; },
                                 [](double d) { return d != 0.0 && !std::isnan(d); },
                                 [](const std::string& s) { return textTruth(s); },
                                 [](const Bytes&) { return false; }},
                      *value);
}

// "TRUE" is accepted, but "1", " true" and the integer 1 are absent, which lets a caller supply
// its own default.
std::optional<bool> strictTruth(const std::optional<SettingValue>& value) {
    if (!value) return std::nullopt;
    if (const bool* b = std::get_if<bool>(&*value)) return *b;
    if (const std::string* s = std::get_if<std::string>(&*value)) {
        if (equalsIgnoringCase(*s, "true")) return true;
        if (equalsIgnoringCase(*s, "false")) return false;
    }
    return std::nullopt;
}

// A stored truth value true gives 1, but the text "true" gives 0, as it has no leading digits.
std::int64_t integer(const std::optional<SettingValue>& value) {
    if (!value) return 0;
    return std::visit(Overloaded{[](bool b) -> std::int64_t { return b ? 1 : 0; },
                                 [](std::int64_t i) { return i; }, [](double d) { return realInteger(d); },
                                 [](const std::string& s) { return textInteger(s); },
                                 [](const Bytes&) -> std::int64_t { return 0; }},
                      *value);
}

std::optional<std::string> text(const std::optional<SettingValue>& value) {
    if (!value) return std::nullopt;
    if (const std::string* s = std::get_if<std::string>(&*value)) return *s;
    return std::nullopt;
}

std::optional<Bytes> data(const std::optional<SettingValue>& value) {
    if (!value) return std::nullopt;
    if (const Bytes* b = std::get_if<Bytes>(&*value)) return *b;
    return std::nullopt;
}

} // namespace ostrel::SettingReading
