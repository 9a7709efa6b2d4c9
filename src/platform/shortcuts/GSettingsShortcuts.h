#pragma once

#include "shortcuts/DesktopShortcutSource.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The GSettings schemas where a desktop of the GNOME family keeps its shortcuts: schemas whose every
// string or string-list key is an accelerator (or a list of them), and a list of the user's own
// shortcuts, each at a path of its own under a relocatable schema.
struct GSettingsLayout {
    std::vector<std::string> schemas;
    std::string customListSchema;
    std::string customListKey;
    // The list holds the paths themselves (GNOME), or names to put between a prefix and "/" (Cinnamon).
    std::string customPathPrefix;
    std::string customSchema;
    std::string customBindingKey;

    static GSettingsLayout gnome();
    static GSettingsLayout cinnamon();
};

// Reads a layout's shortcuts through GIO: the values the user set, else the schemas' defaults.
// Schemas that are not installed are skipped; a value that is neither a string nor a list of strings,
// a custom path that is not a valid settings path, and an accelerator that is off ("" or "disabled")
// or cannot be read are left out.
class GSettingsShortcuts final : public DesktopShortcutSource {
public:
    // The desktop's own schemas and settings backend.
    explicit GSettingsShortcuts(GSettingsLayout layout) : layout_(std::move(layout)) {}

    // The compiled schemas of one folder alone, and a key file in GSettings' key-file format in place
    // of the desktop's settings backend.
    GSettingsShortcuts(GSettingsLayout layout, std::filesystem::path schemaFolder, std::filesystem::path keyFile)
        : layout_(std::move(layout)), schemaFolder_(std::move(schemaFolder)), keyFile_(std::move(keyFile)) {}

    std::vector<KeyChord> chords() const override;

    // The accelerators in force as they are stored, before they are read; those that are off ("" and
    // "disabled") are left out.
    std::vector<std::string> accelerators() const;

private:
    GSettingsLayout layout_;
    std::optional<std::filesystem::path> schemaFolder_;
    std::optional<std::filesystem::path> keyFile_;
};

} // namespace ostrel
