#include "process/InstallFolders.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A program in a folder that many applications share claims only itself; one in a folder of its own
// claims that folder, so the other programs there count as the same application.
TEST(InstallFoldersTest, AProgramClaimsItsFolderUnlessManyApplicationsShareIt) {
    const SharedFolders shared("/home/u/.local/bin:/snap/bin/:relative/bin", "/home/u");
    struct Case {
        const char* program;
        const char* neighbour;
        bool claimed;
    };
    const Case cases[] = {
        {"/usr/bin/gedit", "/usr/bin/bash", false},
        {"/usr/libexec/gnome-terminal-server", "/usr/libexec/tracker-miner-fs-3", false},
        // The multiarch library folders hold the helpers of many packages.
        {"/usr/lib/x86_64-linux-gnu/xdg-desktop-portal", "/usr/lib/x86_64-linux-gnu/polkit-agent-helper-1", false},
        {"/lib/aarch64-linux-gnu/helper", "/lib/aarch64-linux-gnu/other-helper", false},
        // The folders of $PATH (with or without a trailing slash) and the home folder.
        {"/home/u/.local/bin/tool", "/home/u/.local/bin/other-tool", false},
        {"/snap/bin/firefox", "/snap/bin/chromium", false},
        {"/home/u/script", "/home/u/another-script", false},
        // An application's own folders, also under /usr/lib and /opt, and their subfolders.
        {"/usr/lib/firefox/firefox", "/usr/lib/firefox/plugin-container", true},
        {"/usr/lib/firefox/firefox", "/usr/lib/firefox/gmp/helper", true},
        {"/opt/editor/bin/editor", "/opt/editor/bin/indexer", true},
        {"/opt/editor/editor", "/opt/editor-beta/editor", false},
        // A relative folder of $PATH is no folder at all.
        {"/relative/bin/tool", "/relative/bin/other", true},
    };
    for (const Case& c : cases) {
        InstallFolders app(shared);
        app.add(c.program);
        EXPECT_TRUE(app.contains(c.program)) << c.program;
        EXPECT_EQ(app.contains(c.neighbour), c.claimed) << c.program << " and " << c.neighbour;
    }
}

} // namespace
} // namespace ostrel
