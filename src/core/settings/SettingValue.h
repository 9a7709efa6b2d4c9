#pragma once

#include "base/Bytes.h"

#include <cstdint>
#include <string>
#include <variant>

namespace ostrel {

// One stored setting as the settings store holds it: a truth value, an integer, a real number, a
// text or raw data. Stores that keep only text (an INI file, launch arguments) hand their values over
// as text or data; the reading rules below decide what a value means for each kind of setting.
using SettingValue = std::variant<bool, std::int64_t, double, std::string, Bytes>;

} // namespace ostrel
