#pragma once

#include "settings/SettingsStore.h"

#include <map>
#include <string>
#include <vector>

namespace ostrel {

// Settings held in memory, for tests and for runs that must not touch the user's file. It remembers
// every write so that a test can see a key rewritten with the value it already had.
class MemorySettingsStore : public SettingsStore {
public:
    MemorySettingsStore() = default;
    explicit MemorySettingsStore(std::map<std::string, SettingValue> values) : values_(std::move(values)) {}

    std::optional<SettingValue> value(const std::string& key) const override {
        const auto found = values_.find(key);
        if (found == values_.end()) return std::nullopt;
        return found->second;
    }
    void setValue(const std::string& key, const SettingValue& value) override {
        values_[key] = value;
        writes_.push_back(key);
    }
    void remove(const std::string& key) override {
        values_.erase(key);
        writes_.push_back(key);
    }

    // The keys written or removed, in order.
    const std::vector<std::string>& writes() const { return writes_; }

private:
    std::map<std::string, SettingValue> values_;
    std::vector<std::string> writes_;
};

} // namespace ostrel
