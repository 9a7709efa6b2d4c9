/*
 * Checks how preview options are read from launch arguments and how their list of files becomes
 * URLs. The first test sends arguments through the real launch settings into PreviewOptions::read;
 * the second sets the files text directly and resolves it against a given folder.
 */
#include "shell/PreviewOptions.h"

#include "settings/LaunchArgumentSettings.h"
#include "settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The launch settings are layered over an empty store, so a value can come only from the
// arguments. Both are gone on return, so the options must hold their own values.
PreviewOptions fromArguments(const QStringList& arguments) {
    MemorySettingsStore file;
    const LaunchArgumentSettings settings(file, QStringList{"ostrel"} + arguments);
    return PreviewOptions::read(settings);
}

TEST(PreviewOptionsTest, TheKeysAreReadAsTheLaunchGivesThem) {
    const PreviewOptions none = fromArguments({});
    // With no keys given, switches are off, the delay is 0 and the texts are absent.
    EXPECT_FALSE(none.welcome || none.welcomeGranted || none.welcomeWaiting || none.converter || none.run ||
                 none.settings || none.memory);
    EXPECT_EQ(none.welcomeGrantAfter, 0);
    EXPECT_FALSE(none.icon || none.files || none.choose);

    const PreviewOptions converter =
        fromArguments({"-OstrelPreviewConverter", "true", "-OstrelPreviewFiles", "a.jpg,b.png", "-OstrelPreviewChoose",
                       "PNG", "-OstrelPreviewRun", "YES", "-OstrelPreviewSettings", "1"});
    EXPECT_TRUE(converter.converter);
    EXPECT_EQ(converter.files, "a.jpg,b.png");
    EXPECT_EQ(converter.choose, "PNG");
    EXPECT_TRUE(converter.run);
    EXPECT_TRUE(converter.settings);
    EXPECT_FALSE(converter.welcome);

    const PreviewOptions welcome =
        fromArguments({"-OstrelPreviewWelcome", "true", "-OstrelPreviewWelcomeGrantAfter", "2.5",
                       "-OstrelPreviewWelcomeWaiting", "true", "-OstrelPreviewIcon", "/tmp/icon.png",
                       "-OstrelPreviewWelcomeGranted", "false", "-OstrelPreviewMemory", "no"});
    EXPECT_TRUE(welcome.welcome);
    EXPECT_EQ(welcome.welcomeGrantAfter, 2.5);
    EXPECT_TRUE(welcome.welcomeWaiting);
    EXPECT_EQ(welcome.icon, "/tmp/icon.png");
    EXPECT_FALSE(welcome.welcomeGranted);
    EXPECT_FALSE(welcome.memory);

    // A leading space or sign is accepted and a negative number is kept as it is; text that is no
    // number gives 0.
    for (const auto& [text, seconds] : std::vector<std::pair<QString, double>>{
             {"5", 5}, {" 7", 7}, {"+3.5", 3.5}, {"-2", -2}, {"soon", 0}, {"", 0}}) {
        EXPECT_EQ(fromArguments({"-OstrelPreviewWelcomeGrantAfter", text}).welcomeGrantAfter, seconds)
            << text.toStdString();
    }
}

TEST(PreviewOptionsTest, TheFilesAreSplitAtCommasWithoutEmptyPieces) {
    struct Case {
        const char* files;
        std::vector<QString> paths;
    };
    // Empty pieces vanish, so a lone comma gives no files, but spaces are part of a name. Relative
    // paths start from /work, which takes ../up.png to /up.png.
    const std::vector<Case> cases{
        {"a.jpg,b.png", {"/work/a.jpg", "/work/b.png"}},
        {"a.jpg,,b.png,", {"/work/a.jpg", "/work/b.png"}},
        {",", {}},
        {" a.jpg", {"/work/ a.jpg"}},
        {"/abs/c d.pdf,../up.png", {"/abs/c d.pdf", "/up.png"}},
    };
    for (const Case& c : cases) {
        PreviewOptions options;
        options.files = c.files;
        std::vector<QString> paths;
        for (const QUrl& url : options.fileURLs("/work")) {
            EXPECT_TRUE(url.isLocalFile()) << c.files;
            paths.push_back(url.toLocalFile());
        }
        EXPECT_EQ(paths, c.paths) << c.files;
    }
    EXPECT_TRUE(PreviewOptions{}.fileURLs("/work").isEmpty()) << "no key, no files";
}

} // namespace
} // namespace ostrel
