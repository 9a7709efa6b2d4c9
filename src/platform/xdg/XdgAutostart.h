#pragma once

#include "xdg/LoginItem.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel {

// The login item of the freedesktop autostart scheme: the desktop starts every application that has a
// desktop file in $XDG_CONFIG_HOME/autostart, unless the file says Hidden=true. Ours is
// org.ostrel.Ostrel.desktop, whose Exec line starts this program by its full path.
class XdgAutostart final : public LoginItem {
public:
    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
    static std::filesystem::path defaultFolder();
    static constexpr const char* fileName = "org.ostrel.Ostrel.desktop";

    XdgAutostart(std::filesystem::path folder, std::filesystem::path program);

    std::filesystem::path file() const { return folder_ / fileName; }

    // The file is a regular file (a pipe or a device there is never waited on), an application's
    // desktop entry, and not hidden.
    bool isEnabled() const override;

    // Enabling writes the file whole or not at all (a new file renamed over the old one), creating the
    // folder when needed; disabling removes it. False when the folder or the file cannot be written.
    bool setEnabled(bool enabled) override;

    // What the file holds for a program at this path, and the command its Exec line gives.
    static std::string entryText(const std::filesystem::path& program);
    static std::vector<std::string> command(const std::filesystem::path& program);

private:
    std::filesystem::path folder_;
    std::filesystem::path program_;
};

} // namespace ostrel
