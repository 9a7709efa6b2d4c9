/*
 * Follows a request to show files from the file manager on the session bus down to the notice that
 * nothing worked. The files are first sent as one ShowItems call; if there is no bus or no answer,
 * the folders that hold them go to an opener, each folder once. The opener reports through a
 * callback, and failures end in a single notice. Most tests pass a recording opener, while the
 * last one passes none and so reaches xdg-open. Calls on the bus finish only while events are
 * processed, which is why the tests wait for results.
 */
#include "xdg/XdgDesktopServices.h"

#include "EnsureQtApplication.h"
#include "FakeNotifier.h"
#include "base/ScopedEnv.h"
#include "TemporaryDirectory.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace ostrel {
namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs on the private session bus that the X11 test harness starts.
class XdgDesktopServicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_platform_x11_tests"); }
    // Runs after each test, so a test that expects a notice has to check it and clear `shown`
    // before it ends.
    void TearDown() override { EXPECT_TRUE(notifier.shown.empty()) << "a failure was told where none was expected"; }

    FakeNotifier notifier;
};

// A file manager on the bus that records the items it is asked to show.
class FakeFileManager final : public QDBusVirtualObject {
public:
    // Holds one entry for each call, not for each file, so its size tells how many requests were
    // made.
    std::vector<QStringList> shown;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Anything but ShowItems is left unhandled, so a call of another kind cannot pass for a
        // request to show files.
        if (message.interface() != QLatin1String("org.freedesktop.FileManager1") ||
            message.member() != QLatin1String("ShowItems")) {
            return false;
        }
        shown.push_back(message.arguments().value(0).toStringList());
        // The caller takes an answer as success; without this reply it would fall back to opening
        // the folder.
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

TEST_F(XdgDesktopServicesTest, WithoutABusTheFolderIsOpened) {
    std::vector<QUrl> opened;
    // A connection name that was never set up gives a QDBusConnection that is not connected, which
    // stands for a desktop without a session bus.
    XdgDesktopServices services(notifier, QDBusConnection(QStringLiteral("no-such-connection")),
                                [&](const QUrl& url, const std::function<void(bool)>& done) {
                                    opened.push_back(url);
                                    // Calling an empty std::function throws, hence the test before
                                    // the call.
                                    if (done) done(true);
                                });
    services.showInFileManager(QStringLiteral("/tmp/some folder/file.txt"));
    ASSERT_EQ(opened.size(), 1u);
    // The opener gets the folder, not the file, since opening file.txt itself would start the
    // program for its type.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral("/tmp/some folder")));

    services.openURL(QUrl(QStringLiteral("https://example.com/")));
    EXPECT_EQ(opened.back(), QUrl(QStringLiteral("https://example.com/")));
}

TEST_F(XdgDesktopServicesTest, WithoutABusEachFolderOfSeveralFilesIsOpenedOnce) {
    std::vector<QUrl> opened;
    XdgDesktopServices services(notifier, QDBusConnection(QStringLiteral("no-such-connection")),
                                [&](const QUrl& url, const std::function<void(bool)>& done) {
                                    opened.push_back(url);
                                    if (done) done(true);
                                });
    // An empty list must not end in opening some default folder.
    services.showInFileManager(QStringList{});
    EXPECT_TRUE(opened.empty());
    services.showInFileManager(QStringList{QStringLiteral("/tmp/b/1.png"), QStringLiteral("/tmp/a/2.png"),
                                           QStringLiteral("/tmp/b/3.png")});
    // Folders keep the order in which they first appear, so /tmp/b comes before /tmp/a, and 3.png
    // adds nothing because 1.png already brought /tmp/b.
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/b")),
                                         QUrl::fromLocalFile(QStringLiteral("/tmp/a"))}));
}

TEST_F(XdgDesktopServicesTest, TheFileManagerOnTheBusIsAskedToShowTheFile) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "the test harness gives a private session bus";
    FakeFileManager manager;
    // The object goes first, then the name: once the name is owned, callers may expect the path to
    // answer.
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    std::vector<QUrl> opened;
    XdgDesktopServices services(notifier, bus, [&](const QUrl& url, const std::function<void(bool)>& done) {
                                    opened.push_back(url);
                                    if (done) done(true);
                                });
    services.showInFileManager(QStringLiteral("/tmp/a b/ü.txt"));
    EXPECT_TRUE(test::waitUntil([&] { return !manager.shown.empty(); }));
    ASSERT_EQ(manager.shown.size(), 1u);
    // Paths travel as encoded file URIs: the space becomes %20, and ü becomes the two UTF-8 bytes
    // %C3%BC.
    EXPECT_EQ(manager.shown[0], QStringList{QStringLiteral("file:///tmp/a%20b/%C3%BC.txt")});

    manager.shown.clear();
    services.showInFileManager(QStringList{QStringLiteral("/tmp/one.png"), QStringLiteral("/tmp/x/two.png")});
    EXPECT_TRUE(test::waitUntil([&] { return !manager.shown.empty(); }));
    EXPECT_EQ(manager.shown, (std::vector<QStringList>{{QStringLiteral("file:///tmp/one.png"),
                                                        QStringLiteral("file:///tmp/x/two.png")}}))
        << "several files go in one request";

    // Once the file manager has left, the next file's folder is opened instead. The bus answers the
    // calls in order, so by then the earlier calls' answers have arrived, and they opened nothing.
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    // `manager` is a local object, so it is taken off the shared connection before it goes out of
    // scope.
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    services.showInFileManager(QStringLiteral("/tmp/later/file.txt"));
    EXPECT_TRUE(test::waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/later"))});
}

TEST_F(XdgDesktopServicesTest, WhenNoFileManagerAnswersTheFolderIsOpened) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    // The session bus is shared with the other tests, so a file manager left registered by one of
    // them would answer here and the fallback would go untested.
    ASSERT_FALSE(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1")).value());
    std::vector<QUrl> opened;
    XdgDesktopServices services(notifier, bus, [&](const QUrl& url, const std::function<void(bool)>& done) {
                                    opened.push_back(url);
                                    if (done) done(true);
                                });
    services.showInFileManager(QStringLiteral("/tmp/folder/file.txt"));
    // No events have been processed since the call, so the bus's error cannot have arrived yet. An
    // opener called by now would mean that showInFileManager had blocked on the answer.
    EXPECT_TRUE(opened.empty()) << "nothing waits for the bus";
    EXPECT_TRUE(test::waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/folder"))});
}

TEST_F(XdgDesktopServicesTest, FoldersThatNoHandlerOpensAreToldInOneNotice) {
    // Without a bus, the folders are opened; the handler opens /tmp/b but not /tmp/a or /tmp/c.
    std::vector<std::pair<QUrl, std::function<void(bool)>>> asked;
    // Keeps the callbacks instead of calling them, so that the test decides when and in which
    // order each folder is answered.
    XdgDesktopServices services(notifier, QDBusConnection(QStringLiteral("no-such-connection")),
                                [&](const QUrl& url, std::function<void(bool)> done) { asked.emplace_back(url, done); });
    services.showInFileManager(QStringList{QStringLiteral("/tmp/a/1.png"), QStringLiteral("/tmp/b/2.png"),
                                           QStringLiteral("/tmp/c/3.png")});
    ASSERT_EQ(asked.size(), 3u);
    // The answers come as c, a, b, while `asked` holds a, b, c. The notice names /tmp/a before
    // /tmp/c, so it follows the order of the request and not that of the answers.
    asked[2].second(false);
    asked[0].second(false);
    EXPECT_TRUE(notifier.shown.empty()) << "the notice waits for every folder's answer";
    // The last answer is a success and still has to release the notice about the two earlier
    // failures.
    asked[1].second(true);
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].first, "Ostrel could not show the files");
    EXPECT_EQ(notifier.shown[0].second,
              "No file manager answered, and the folders \u201C/tmp/a\u201D, \u201C/tmp/c\u201D could not be opened either.");
    notifier.shown.clear();

    asked.clear();
    services.showInFileManager(QStringLiteral("/tmp/some folder/file.txt"));
    // With at(), a folder that was never asked for throws instead of reading past the end. One
    // file and one folder also switch the notice to the singular.
    asked.at(0).second(false);
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].first, "Ostrel could not show the file");
    EXPECT_EQ(notifier.shown[0].second,
              "No file manager answered, and the folder \u201C/tmp/some folder\u201D could not be opened either.");
    notifier.shown.clear();
}

TEST_F(XdgDesktopServicesTest, TheFolderGoesToXdgOpenWhoseFailureIsTold) {
    // No file manager on the bus, and an xdg-open that finds no handler for folders, as on a desktop
    // without a file manager.
    test::TemporaryDirectory tools;
    const auto xdgOpen = tools.path() / "xdg-open";
    // The script appends its first argument to `asked`, so a second call would add a second line,
    // and its non-zero exit status reports the failure.
    std::ofstream(xdgOpen) << "#!/bin/sh\necho \"$1\" >> '" << (tools.path() / "asked").string() << "'\nexit 3\n";
    std::filesystem::permissions(xdgOpen, std::filesystem::perms::owner_all);
    // The search takes the first match, so this folder must come before the rest of PATH to win
    // over an installed xdg-open.
    const std::string path = tools.path().string() + ":" + std::getenv("PATH");
    // Declared before `services`, so the changed PATH outlasts it.
    ScopedEnv searchPath("PATH", path.c_str());
    QDBusConnection bus = QDBusConnection::sessionBus();
    XdgDesktopServices services(notifier, bus);

    services.showInFileManager(QStringLiteral("/tmp/nowhere/file.txt"));
    ASSERT_TRUE(test::waitUntil([&] { return !notifier.shown.empty(); }));
    EXPECT_EQ(notifier.shown[0].second,
              "No file manager answered, and the folder \u201C/tmp/nowhere\u201D could not be opened either.");
    // The notice comes only after the script has exited, so its file is complete by now. The
    // single line shows that the folder was asked for once, as a URI.
    EXPECT_EQ(contentsOf(tools.path() / "asked"), "file:///tmp/nowhere\n");
    notifier.shown.clear();
}

} // namespace
} // namespace ostrel
