/*
 * Checks how launchFileURIs turns a launch's argument list into the files to open. Each case gives
 * the whole argument list, program name first, and the fixed folder /work/here, so the expected
 * URIs don't depend on where the test runs.
 */
#include "shell/LaunchFiles.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(LaunchFilesTest, TheFilesOfALaunchAreItsArgumentsBesideTheSettingPairs) {
    struct Case {
        const char* what;
        QStringList arguments;
        QStringList uris;
    };
    // A key such as -retentionDays takes the argument after it along, so 14 is dropped and b.jpg
    // still counts. The first -- ends the pairs and a second one is a file name. Plain paths get
    // percent-encoded, while URIs pass unchanged.
    const std::vector<Case> cases{
        {"nothing", {"ostrel"}, {}},
        {"setting pairs only", {"ostrel", "-OstrelAppearance", "dark", "-isPaused", "true"}, {}},
        {"URIs from Open With", {"ostrel", "file:///home/u/a%20b.jpg", "file:///home/u/c.png"},
         {"file:///home/u/a%20b.jpg", "file:///home/u/c.png"}},
        {"paths, relative and absolute", {"ostrel", "pics/a.jpg", "/srv/b c.png", "../up.pdf"},
         {"file:///work/here/pics/a.jpg", "file:///srv/b%20c.png", "file:///work/up.pdf"}},
        {"files around a setting pair", {"ostrel", "a.jpg", "-retentionDays", "14", "b.jpg"},
         {"file:///work/here/a.jpg", "file:///work/here/b.jpg"}},
        {"a setting's value is never a file", {"ostrel", "-OstrelPreviewFiles", "x.png"}, {}},
        {"everything after -- is a file", {"ostrel", "--", "-odd.png", "--"},
         {"file:///work/here/-odd.png", "file:///work/here/--"}},
        {"other URIs are kept for the receiver to refuse", {"ostrel", "https://example.com/a.jpg"},
         {"https://example.com/a.jpg"}},
        {"a percent sign in a path is a character", {"ostrel", "100%.png"}, {"file:///work/here/100%25.png"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launchFileURIs(c.arguments, "/work/here"), c.uris) << c.what;
    }
}

} // namespace
} // namespace ostrel
