// The road of one copied item through the real program: other X clients copy, ostrel records them in
// history.sqlite.

#include "EnsureQtApplication.h"
#include "OstrelSession.h"
#include "PictureSpec.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using Types = std::vector<std::string>;

class OstrelCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QCoreApplication>("ostrel_e2e_x11_tests"); }

    // Copies, waits until ostrel has looked at the copy, and tells whether it read any of its text.
    bool copyAndSeeIfTextWasRead(const QStringList& arguments) {
        ClipboardOwnerProcess& owner = session.copy(arguments);
        EXPECT_TRUE(owner.wasAskedFor("TARGETS", 10'000)) << "ostrel never looked at the copy";
        spin(200);
        return owner.printed("request UTF8_STRING");
    }

    OstrelSession session;
};

TEST_F(OstrelCaptureTest, TextHtmlImageAndFilesLandAsEntries) {
    session.installDesktopFile("org.example.Editor", "Name=Example Editor\nStartupWMClass=Editor\n");
    session.startCapturing();

    session.copy({"--show", "--class", "editor,Editor", "--target", "UTF8_STRING=Plain words",
                  "--target", "application/x-editor-private=internal"});
    auto text = session.waitForRow("Plain words");
    ASSERT_TRUE(text) << session.errors();
    EXPECT_EQ(text->kind, "text");
    EXPECT_EQ(text->types, (Types{"public.utf8-plain-text"}));
    EXPECT_EQ(text->sourceBundle, "org.example.Editor");
    EXPECT_EQ(text->sourceName, "Example Editor");

    session.copy({"--target", "text/html=<p>Rich <b>words</b></p>"});
    auto html = session.waitForRow("Rich words");
    ASSERT_TRUE(html) << "HTML alone is stored with its plain text";
    EXPECT_EQ(html->kind, "text");
    EXPECT_EQ(html->types, (Types{"public.html", "public.utf8-plain-text"}));

    const Bytes png = makePNG(40, 30);
    const QString pngFile = session.path("copied.png");
    std::ofstream(pngFile.toStdString(), std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                 static_cast<std::streamsize>(png.size()));
    session.copy({"--target-file", "image/png=" + pngFile});
    ASSERT_TRUE(eventually([&] { return session.rows().back().kind == "image"; })) << session.errors();
    const HistoryRow image = session.rows().back();
    EXPECT_EQ(image.imageWidth, 40);
    EXPECT_EQ(image.imageHeight, 30);
    EXPECT_EQ(image.types, (Types{"public.png"}));

    session.copy({"--target", "text/uri-list=file:///home/u/one.txt\r\nfile:///home/u/two.pdf\r\nfile:///home/u/three%20x.png\r\n",
                  "--target", "x-special/gnome-copied-files=copy\nfile:///home/u/one.txt",
                  "--target", "UTF8_STRING=/home/u/one.txt"});
    ASSERT_TRUE(eventually([&] { return session.rows().back().kind == "file"; })) << session.errors();
    const HistoryRow files = session.rows().back();
    EXPECT_EQ(files.fileCount, 3);
    EXPECT_EQ(files.types,
              (Types{"public.utf8-plain-text", "public.file-url", "public.file-url", "public.file-url"}));
}

TEST_F(OstrelCaptureTest, SecretsAndRestoredContentAreNotRecorded) {
    session.startCapturing();
    EXPECT_FALSE(copyAndSeeIfTextWasRead({"--target", "UTF8_STRING=hunter2", "--target", "x-kde-passwordManagerHint=secret"}));
    EXPECT_FALSE(copyAndSeeIfTextWasRead({"--target", "UTF8_STRING=written back", "--target", "org.ostrel.Ostrel.restored=1"}));
    EXPECT_TRUE(copyAndSeeIfTextWasRead({"--target", "UTF8_STRING=after the secrets"}));
    ASSERT_TRUE(session.waitForRow("after the secrets"));
    EXPECT_FALSE(session.row("hunter2"));
    EXPECT_FALSE(session.row("written back"));
}

TEST_F(OstrelCaptureTest, CopiesFromIgnoredApplicationsAreNotRecorded) {
    session.installDesktopFile("org.keepassxc.KeePassXC", "Name=KeePassXC\n");
    session.installDesktopFile("org.example.Private", "Name=Private Notes\n");
    // The user's own list, as a launch argument: [{"bundleID":"org.example.Private","name":"Private Notes"}].
    const QByteArray ignored = R"([{"bundleID":"org.example.Private","name":"Private Notes"}])";
    session.startCapturing({"-ignoredApps", "<" + QString::fromLatin1(ignored.toHex()) + ">"});

    EXPECT_FALSE(copyAndSeeIfTextWasRead(
        {"--show", "--class", "keepassxc,KeePassXC", "--target", "UTF8_STRING=from the password manager"}));
    EXPECT_FALSE(copyAndSeeIfTextWasRead({"--show", "--class", "private,Private", "--gtk-id", "org.example.Private",
                                          "--target", "UTF8_STRING=from the private notes"}));
    EXPECT_TRUE(copyAndSeeIfTextWasRead({"--show", "--class", "editor,Editor", "--target", "UTF8_STRING=from an editor"}));
    const auto editor = session.waitForRow("from an editor");
    ASSERT_TRUE(editor) << session.errors();
    EXPECT_EQ(editor->sourceBundle, "Editor") << "no desktop file: the window class names the application";
    EXPECT_FALSE(session.row("from the password manager"));
    EXPECT_FALSE(session.row("from the private notes"));
}

TEST_F(OstrelCaptureTest, CopyingTheSameTextTwiceBumpsOneEntry) {
    session.startCapturing();
    session.copy({"--target", "UTF8_STRING=twice"});
    ASSERT_TRUE(session.waitForRow("twice"));
    session.copy({"--target", "UTF8_STRING=in between"});
    ASSERT_TRUE(session.waitForRow("in between"));
    session.copy({"--target", "UTF8_STRING=twice"});
    ASSERT_TRUE(eventually([&] { return session.row("twice")->copyCount == 2; })) << session.errors();
    int entries = 0;
    for (const auto& row : session.rows()) entries += row.title == "twice";
    EXPECT_EQ(entries, 1);
}

TEST_F(OstrelCaptureTest, NothingIsRecordedWhilePaused) {
    session.start({"-isPaused", "true"});
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(session.historyFile()); }));
    ClipboardOwnerProcess& owner = session.copy({"--target", "UTF8_STRING=while paused"});
    // Four polls go by.
    spin(2000);
    EXPECT_TRUE(session.rows().empty());
    EXPECT_FALSE(owner.printed("request TARGETS")) << "a change seen while paused is not even read";
    EXPECT_EQ(session.process().state(), QProcess::Running) << session.errors();
}

} // namespace
} // namespace ostrel::test
