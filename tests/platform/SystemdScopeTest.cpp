#include "process/SystemdScope.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using IDs = std::vector<std::string>;

TEST(SystemdScopeTest, ApplicationUnits) {
    const std::string user = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/";
    const std::vector<std::pair<std::string, IDs>> cases{
        {user + "app-org.gnome.Terminal-2563.scope\n", IDs{"org.gnome.Terminal"}},
        {user + "app-gnome-org.gnome.Nautilus-4120.scope\n", IDs{"org.gnome.Nautilus", "gnome-org.gnome.Nautilus"}},
        {user + "app-gnome-firefox\\x2desr-5120.scope\n", IDs{"firefox-esr", "gnome-firefox-esr"}},
        {user + "app-firefox\\x2desr-5120.scope\n", IDs{"firefox-esr"}},
        {user + "app-flatpak-org.gimp.GIMP-91011.scope\n", IDs{"org.gimp.GIMP", "flatpak-org.gimp.GIMP"}},
        {user + "app-org.kde.konsole@0a1b2c.service\n", IDs{"org.kde.konsole"}},
        {user + "app-gnome-org.gnome.Evolution\\x2dalarm\\x2dnotify@autostart.service\n",
         IDs{"org.gnome.Evolution-alarm-notify", "gnome-org.gnome.Evolution-alarm-notify"}},
        {user + "app-KDE-org.kde.dolphin-3a61f.scope/sub\n", IDs{"org.kde.dolphin", "KDE-org.kde.dolphin"}},
        // A launcher that did not escape the dashes of the id: the whole name is a candidate too.
        {user + "app-google-chrome-777.scope\n", IDs{"chrome", "google-chrome"}},
        // cgroup v1 with systemd's own hierarchy
        {"12:pids:/user.slice/user-1000.slice\n1:name=systemd:/user.slice/user-1000.slice/user@1000.service/"
         "app.slice/app-org.gnome.gedit-4242.scope\n",
         IDs{"org.gnome.gedit"}},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", IDs{}},
        {user + "app-org.gnome.Terminal.slice/vte-spawn-5f4d.scope\n", IDs{}},
        {user + "app-.scope\n", IDs{}},
        {user + "app-123.scope\n", IDs{}},
        {"0::/\n", IDs{}},
        {"", IDs{}},
    };
    for (const auto& [cgroup, ids] : cases) EXPECT_EQ(systemdScopeAppIDs(cgroup), ids) << cgroup;
}

} // namespace
} // namespace ostrel
