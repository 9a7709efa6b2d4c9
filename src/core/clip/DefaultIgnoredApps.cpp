#include "clip/DefaultIgnoredApps.h"

namespace ostrel::DefaultIgnoredApps {

const std::unordered_set<std::string>& bundleIDs() {
    static const std::unordered_set<std::string> ids{
        "com.apple.keychainaccess", "com.apple.Passwords",   "com.1password.1password",
        "com.agilebits.onepassword7", "com.bitwarden.desktop", "org.keepassxc.keepassxc",
    };
    return ids;
}

} // namespace ostrel::DefaultIgnoredApps
