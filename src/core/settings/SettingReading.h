#pragma once

#include "settings/SettingValue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::SettingReading {

// How a stored value is read for each kind of setting. Text stores keep every scalar as text, so each
// rule says what a text means; the other alternatives come from typed stores.

// The truth reading: a truth value as it is; a number is true when it is not zero; a text is true when,
// after leading white space, it begins with "Y", "y", "T" or "t", or with an optional sign, any zeros
// and then a digit from 1 to 9; data and absent are false.
bool truth(const std::optional<SettingValue>& value);

// Only a value that is a truth value: a stored truth value, or the text "true" or "false" in any case
// (the form a text store keeps truth values in). Anything else is absent.
std::optional<bool> strictTruth(const std::optional<SettingValue>& value);

// The integer reading: an integer as it is; a real number cut toward zero and held within the integer
// range (not a number reads 0); a truth value as 0 or 1; a text by its leading decimal integer after
// white space and an optional sign, held within the range, 0 when it has none; data and absent are 0.
std::int64_t integer(const std::optional<SettingValue>& value);

// A stored text; every other kind of value is absent.
std::optional<std::string> text(const std::optional<SettingValue>& value);

// Stored data; every other kind of value, a text included, is absent.
std::optional<Bytes> data(const std::optional<SettingValue>& value);

} // namespace ostrel::SettingReading
