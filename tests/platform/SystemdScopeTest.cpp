/*
 * Checks the two-way link between systemd unit names and application ids, and the search for
 * systemd-run. systemdScopeAppIDs reads ids out of cgroup text, and systemdAppScopeName builds a
 * scope name from which the same id can be read back. The last test sets up a runtime folder and a
 * search path, adding one condition after another until the program is found.
 */
#include "process/SystemdScope.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ostrel {
namespace {

using IDs = std::vector<std::string>;

TEST(SystemdScopeTest, ApplicationUnits) {
    const std::string user = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/";
    // A name splits at its plain dashes, and \x2d is turned back into a dash only afterwards. So
    // app-gnome-firefox\x2desr-5120.scope loses app- and the number, gives firefox-esr without its
    // first part, then gnome-firefox-esr with it. Names with nothing between app- and the number,
    // and scopes not named app-, give no ids.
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

// The scope an application is started in names it as the desktops' own scopes do, so that the memory
// check counts the new instance's processes as the application's.
TEST(SystemdScopeTest, AScopeOfOursNamesItsApplication) {
    const std::string slice = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/";
    // The dash is escaped because it separates the parts of a name. A leading dot, a slash, a
    // space and each byte of the accented letter are escaped too, while inner dots, underscores
    // and colons stay.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"org.gnome.Terminal", "app-ostrel-org.gnome.Terminal-42.scope"},
        {"firefox-esr", "app-ostrel-firefox\\x2desr-42.scope"},
        {"my_app:2", "app-ostrel-my_app:2-42.scope"},
        {".hidden", "app-ostrel-\\x2ehidden-42.scope"},
        {"caf\xc3\xa9 app", "app-ostrel-caf\\xc3\\xa9\\x20app-42.scope"},
        {"a/b", "app-ostrel-a\\x2fb-42.scope"},
    };
    for (const auto& [id, name] : cases) {
        EXPECT_EQ(systemdAppScopeName(id, 42), name);
        // 3,000,000,000 is above the signed 32-bit maximum of 2,147,483,647, so a signed
        // conversion on the way would put a minus sign, and so an extra dash, into the name.
        const auto ids = systemdScopeAppIDs(slice + systemdAppScopeName(id, 3'000'000'000u) + "\n");
        ASSERT_FALSE(ids.empty()) << id;
        // The scope carries ostrel as its launcher part, so the bare id has to be the first
        // candidate.
        EXPECT_EQ(ids.front(), id);
    }
}

// systemd-run is used only where the user manager listens and the program is installed.
TEST(SystemdScopeTest, SystemdRunWhereTheUserManagerListens) {
    namespace fs = std::filesystem;
    test::TemporaryDirectory folder;
    const fs::path runtime = folder / "runtime";
    const fs::path bin = folder / "bin";
    fs::create_directories(runtime / "systemd");
    fs::create_directories(bin);
    const std::string search = "relative/bin:" + (folder / "empty").string() + ":" + bin.string();
    EXPECT_EQ(systemdRunForUserScopes(search, runtime.string()), std::nullopt) << "no manager, no program";

    std::ofstream(bin / "systemd-run") << "#!/bin/sh\n";
    fs::permissions(bin / "systemd-run", fs::perms::owner_read | fs::perms::owner_write);
    std::ofstream(runtime / "systemd/private") << "not a socket";
    EXPECT_EQ(systemdRunForUserScopes(search, runtime.string()), std::nullopt) << "a plain file is no manager";

    // bind() fails on a path that already exists, so the plain file has to go first.
    fs::remove(runtime / "systemd/private");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (runtime / "systemd/private").string();
    // sun_path has a fixed size and address was zeroed, so a path strictly shorter than it stays
    // null-terminated after the copy.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    // Binding creates the socket file. listen() is not called, and the search below succeeds
    // without it.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(systemdRunForUserScopes(search, runtime.string()), std::nullopt) << "the program can't be run";

    fs::permissions(bin / "systemd-run", fs::perms::owner_all);
    EXPECT_EQ(systemdRunForUserScopes(search, runtime.string()), (bin / "systemd-run").string());
    EXPECT_EQ(systemdRunForUserScopes(search, ""), std::nullopt) << "no runtime folder";
    EXPECT_EQ(systemdRunForUserScopes("relative/bin", runtime.string()), std::nullopt);
    ::close(listener);
}

} // namespace
} // namespace ostrel
