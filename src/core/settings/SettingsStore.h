#pragma once

#include "settings/SettingValue.h"

#include <optional>
#include <string>

namespace ostrel {

// Where the settings live between runs. Writing is immediate: a store that keeps a file writes it
// before `setValue` or `remove` returns. Nothing here reports failure; a setting that cannot be kept
// simply reads as its default next time.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The value under `key`, absent when nothing is stored.
    virtual std::optional<SettingValue> value(const std::string& key) const = 0;
    virtual void setValue(const std::string& key, const SettingValue& value) = 0;
    virtual void remove(const std::string& key) = 0;
};

} // namespace ostrel
