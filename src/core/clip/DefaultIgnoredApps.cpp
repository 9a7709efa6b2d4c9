#include "clip/DefaultIgnoredApps.h"

namespace ostrel::DefaultIgnoredApps {

const std::unordered_set<std::string>& bundleIDs() {
    static const std::unordered_set<std::string> ids{
        "com.apple.keychainaccess", "com.apple.Passwords",   "com.1password.1password",
        "com.agilebits.onepassword7", "com.bitwarden.desktop", "org.keepassxc.keepassxc",
    };
    return ids;
}

const std::unordered_set<std::string>& desktopIDs() {
    static const std::unordered_set<std::string> ids{
        // KeePassXC: its desktop file, and its window class when run as an AppImage.
        "org.keepassxc.KeePassXC", "KeePassXC",
        // Bitwarden: the Debian package's and the Snap's desktop files (the Flatpak's id is
        // com.bitwarden.desktop, already above), and its window class.
        "bitwarden", "bitwarden_bitwarden", "Bitwarden",
        // 1Password: the package's desktop file and its window class.
        "1password", "1Password",
        // The desktops' keyrings, the counterparts of Keychain Access and Passwords.
        "org.gnome.seahorse.Application", "org.kde.kwalletmanager5", "org.kde.kwalletmanager",
    };
    return ids;
}

} // namespace ostrel::DefaultIgnoredApps
