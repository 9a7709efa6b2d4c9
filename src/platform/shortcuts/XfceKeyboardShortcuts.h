#pragma once

#include "shortcuts/DesktopShortcutSource.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrel {

// Xfce's shortcuts, from the xfconf channel file xfce4-keyboard-shortcuts.xml: the launchers
// ("commands") and the window manager's ("xfwm4"), each with its default set and the user's custom
// set, which counts instead once its "override" property is true. The property names are GTK
// accelerators; an empty value means the shortcut is off.
class XfceKeyboardShortcuts final : public DesktopShortcutSource {
public:
    static constexpr const char* channelFile = "xfce4/xfconf/xfce-perchannel-xml/xfce4-keyboard-shortcuts.xml";

    // The channel file is the first of these that exists (the user's, then the system's).
    explicit XfceKeyboardShortcuts(std::vector<std::filesystem::path> candidates) : candidates_(std::move(candidates)) {}

    std::vector<KeyChord> chords() const override;

    // Absent when the text is not such a channel.
    static std::optional<std::vector<KeyChord>> parse(std::string_view xml);

private:
    std::vector<std::filesystem::path> candidates_;
};

} // namespace ostrel
