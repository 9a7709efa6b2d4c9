#pragma once

#include "shortcuts/DesktopShortcutSource.h"

#include <filesystem>
#include <string_view>

namespace ostrel {

// KDE Plasma's global shortcuts, from kglobalshortcutsrc: one group per component, one line per action,
// "action=active shortcuts,default shortcuts,friendly name", several shortcuts of one action separated
// by tabs (written \t) and "none" for no shortcut; launchers of applications live in "[services][id]"
// groups whose values are the shortcuts alone.
class KdeGlobalShortcuts final : public DesktopShortcutSource {
public:
    // $XDG_CONFIG_HOME/kglobalshortcutsrc.
    explicit KdeGlobalShortcuts(std::filesystem::path file) : file_(std::move(file)) {}

    std::vector<KeyChord> chords() const override;

    static std::vector<KeyChord> parse(std::string_view text);

private:
    std::filesystem::path file_;
};

} // namespace ostrel
