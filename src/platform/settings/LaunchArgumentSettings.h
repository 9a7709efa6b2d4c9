#pragma once

#include "settings/SettingsStore.h"

#include <QStringList>

#include <map>

namespace ostrel {

// Settings given on the command line as "-Key value" pairs, laid over another store. Reading finds a
// key's argument first and the other store's value otherwise; writing and removing go to the other
// store, so an argument wins for this run only. A value is text, except that one written in angle
// brackets as hexadecimal digits ("<7b7d>", white space allowed between digits) is data.
class LaunchArgumentSettings : public SettingsStore {
public:
    // `arguments` as the program got them, the program name first.
    LaunchArgumentSettings(SettingsStore& base, const QStringList& arguments);

    // The pairs found in `arguments`: an argument of a dash and a name (not a second dash) takes the
    // next argument, whatever it is, as its value; a later pair for the same key wins.
    static std::map<std::string, SettingValue> parse(const QStringList& arguments);

    std::optional<SettingValue> value(const std::string& key) const override;
    void setValue(const std::string& key, const SettingValue& value) override { base_.setValue(key, value); }
    void remove(const std::string& key) override { base_.remove(key); }

private:
    SettingsStore& base_;
    std::map<std::string, SettingValue> overlay_;
};

} // namespace ostrel
