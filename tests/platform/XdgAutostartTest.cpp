// The login item as an autostart desktop file: written whole, and read back and started by our own
// reader and by GLib, as the desktops start what it names.
// GIO's headers first: Qt's keyword macros would change names they use.
#include <gio/gdesktopappinfo.h>

#include "TemporaryDirectory.h"
#include "WaitUntil.h"
#include "xdg/DesktopEntry.h"
#include "xdg/DesktopExec.h"
#include "xdg/XdgAutostart.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using test::TemporaryDirectory;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Paths that the Exec line must carry through unharmed.
const std::vector<std::string> awkwardFolders{
    "plain",
    "with spaces",
    "My \"Apps\"",
    "costs $HOME and `id`",
    "100% %f %U %%",
    "back\\slash \\\\ \\n",
    "semi;colon 'single' #hash",
};

// A program at `folder` that writes the path it was started by into a file of its own.
struct RecordingProgram {
    RecordingProgram(const fs::path& home, const std::string& folder, int number)
        : path(home / folder / "ostrel"), marker(home / (std::to_string(number) + ".started")) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\nprintf '%s' \"$0\" > '" << marker.string() << "'\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    // Waits until the program has run, and tells by which path.
    std::string startedAs() {
        if (!test::waitUntil([&] { return fs::exists(marker) && !contents(marker).empty(); })) return "(never started)";
        const std::string started = contents(marker);
        fs::remove(marker);
        return started;
    }
    fs::path path;
    fs::path marker;
};

TEST(XdgAutostartTest, EnablingWritesAnEntryWhoseExecLineStartsThisProgram) {
    TemporaryDirectory home;
    for (const std::string& folder : awkwardFolders) {
        SCOPED_TRACE(folder);
        RecordingProgram program(home.path(), folder, static_cast<int>(&folder - awkwardFolders.data()));
        XdgAutostart login(home.path() / "config/autostart", program.path);
        EXPECT_FALSE(login.isEnabled());
        ASSERT_TRUE(login.setEnabled(true));
        EXPECT_TRUE(login.isEnabled());
        EXPECT_EQ(login.file(), home.path() / "config/autostart/org.ostrel.Ostrel.desktop");

        // Read back as our own launcher reads desktop files, and started from the argument list.
        const auto entry = DesktopEntry::parse(contents(login.file()), "org.ostrel.Ostrel", login.file().string(), "C");
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, "Ostrel");
        ASSERT_TRUE(entry->exec);
        const auto arguments = desktopExecArguments(*entry->exec);
        ASSERT_TRUE(arguments) << *entry->exec;
        QStringList rest;
        for (std::size_t i = 1; i < arguments->size(); ++i) rest << QString::fromStdString((*arguments)[i]);
        ASSERT_TRUE(QProcess::startDetached(QString::fromStdString(arguments->front()), rest)) << *entry->exec;
        EXPECT_EQ(program.startedAs(), program.path.string()) << *entry->exec;

        // GLib reads it as GNOME and Cinnamon do: its own string escapes, percent codes
        // anywhere, then shell-like quoting; and it refuses an entry whose program it cannot find.
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(login.file().c_str());
        ASSERT_NE(info, nullptr) << "GLib refused " << *entry->exec;
        GError* error = nullptr;
        const bool launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
        g_object_unref(info);
        ASSERT_TRUE(launched) << (error != nullptr ? error->message : "");
        EXPECT_EQ(program.startedAs(), program.path.string()) << *entry->exec;

        ASSERT_TRUE(login.setEnabled(false));
        EXPECT_FALSE(fs::exists(login.file()));
        EXPECT_FALSE(login.isEnabled());
    }
}

TEST(XdgAutostartTest, OnlyAVisibleApplicationEntryCountsAsEnabled) {
    TemporaryDirectory home;
    XdgAutostart login(home.path(), "/usr/bin/ostrel");
    const std::vector<std::pair<std::string, bool>> cases{
        {XdgAutostart::entryText("/usr/bin/ostrel"), true},
        {XdgAutostart::entryText("/usr/bin/ostrel") + "Hidden=true\n", false},
        {XdgAutostart::entryText("/usr/bin/ostrel") + "Hidden=false\n", true},
        {"[Desktop Entry]\nType=Link\nName=Ostrel\nURL=https://example.org\n", false},
        {"not a desktop file at all", false},
        {"", false},
    };
    for (const auto& [text, enabled] : cases) {
        std::ofstream(login.file(), std::ios::trunc) << text;
        EXPECT_EQ(login.isEnabled(), enabled) << text;
    }
    fs::remove(login.file());
    EXPECT_FALSE(login.isEnabled());
    EXPECT_TRUE(login.setEnabled(false)) << "nothing to remove is no failure";
}

TEST(XdgAutostartTest, EnablingReplacesAnOldEntryWhole) {
    TemporaryDirectory home;
    XdgAutostart login(home.path(), "/opt/new place/ostrel");
    std::ofstream(login.file()) << XdgAutostart::entryText("/opt/old/ostrel") << "Hidden=true\nX-Extra=kept?\n";
    EXPECT_FALSE(login.isEnabled());
    ASSERT_TRUE(login.setEnabled(true));
    EXPECT_EQ(contents(login.file()), XdgAutostart::entryText("/opt/new place/ostrel"));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
}

TEST(XdgAutostartTest, APipeOrADeviceAtTheEntrysPlaceIsNeverWaitedOnAndCountsAsOff) {
    TemporaryDirectory home;
    XdgAutostart login(home.path(), "/usr/bin/ostrel");
    ASSERT_EQ(::mkfifo(login.file().c_str(), 0600), 0);
    // Asked on a thread of its own, so that a read that waits for a writer fails the test instead of
    // hanging it; a writer then lets it go.
    auto answer = std::async(std::launch::async, [&login] { return login.isEnabled(); });
    const bool answered = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!answered) {
        ADD_FAILURE() << "reading the entry waited on the pipe";
        const int writer = ::open(login.file().c_str(), O_WRONLY);
        if (writer >= 0) ::close(writer);
    }
    EXPECT_FALSE(answer.get());
    // Enabling puts a real entry in the pipe's place.
    ASSERT_TRUE(login.setEnabled(true));
    EXPECT_TRUE(fs::is_regular_file(login.file()));
    EXPECT_TRUE(login.isEnabled());

    // A link counts for what it leads to.
    fs::rename(login.file(), home.path() / "real.desktop");
    fs::create_symlink(home.path() / "real.desktop", login.file());
    EXPECT_TRUE(login.isEnabled());
    fs::remove(login.file());
    fs::create_symlink("/dev/zero", login.file());
    EXPECT_FALSE(login.isEnabled());
}

TEST(XdgAutostartTest, AFolderThatCannotBeWrittenFailsAndStaysOff) {
    TemporaryDirectory home;
    // The autostart folder's place is taken by a file: neither the folder nor the entry can be made,
    // whoever runs the test.
    std::ofstream(home.path() / "autostart") << "a file, not a folder";
    XdgAutostart blocked(home.path() / "autostart", "/usr/bin/ostrel");
    EXPECT_FALSE(blocked.setEnabled(true));
    EXPECT_FALSE(blocked.isEnabled());

    // The entry's own name is taken by a folder: it can be neither written nor removed.
    fs::create_directories(home.path() / "other/org.ostrel.Ostrel.desktop/inside");
    XdgAutostart occupied(home.path() / "other", "/usr/bin/ostrel");
    EXPECT_FALSE(occupied.setEnabled(true));
    EXPECT_FALSE(occupied.isEnabled());
    EXPECT_FALSE(occupied.setEnabled(false));
}

} // namespace
} // namespace ostrel
