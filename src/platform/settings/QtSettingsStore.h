#pragma once

#include "settings/SettingsStore.h"

#include <QSettings>
#include <QString>

namespace ostrel {

// The settings file, an INI file written through QSettings. INI keeps every scalar as text: truth
// values are written as "true" and "false", numbers in decimal, data as @ByteArray(...). Reading
// hands scalars back as text and data as data; the settings' reading rules decide what a text means.
// Every write is synced to the file at once.
class QtSettingsStore : public SettingsStore {
public:
    // $XDG_CONFIG_HOME/Ostrel/Ostrel.conf (~/.config when the variable is unset or not absolute).
    static QString defaultFilePath();

    explicit QtSettingsStore(const QString& filePath = defaultFilePath());

    std::optional<SettingValue> value(const std::string& key) const override;
    void setValue(const std::string& key, const SettingValue& value) override;
    void remove(const std::string& key) override;

    // Whether the last write reached the file.
    bool lastWriteSucceeded() const { return settings_.status() == QSettings::NoError; }

private:
    mutable QSettings settings_;
};

} // namespace ostrel
