// The Open With service on the private session bus that the X11 test harness starts: a caller on a
// connection of its own, as a file manager or a second launch is.
#include "shell/ConvertFilesService.h"

#include "EnsureQtApplication.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Holds both ends of the conversation in one process: the service is registered on one connection
// and called from the other, so the messages pass over the bus. received gets one entry for each
// call of the handler that takes files, which lets a test count calls as well as compare files.
class ConvertFilesServiceTest : public ::testing::Test {
protected:
    // Qt's D-Bus classes need an application object to deliver their messages, so it is made
    // before the first fixture connects.
    static void SetUpTestSuite() { test::ensureQtApplication<QCoreApplication>("ostrel_app_shell_x11_tests"); }

    // Qt keeps connections by name and would return an existing one for a known name. Two names
    // are what make the caller a separate client.
    ConvertFilesServiceTest()
        : serviceBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "service")),
          callerBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "caller")) {}

    ~ConvertFilesServiceTest() override {
        // Taken off the bus first, while the service still exists: the members are destroyed after
        // this body has run.
        serviceBus.unregisterObject(QString::fromLatin1(ConvertFilesService::objectPath));
        // Frees the names in Qt's register, so that the next test's fixture opens new connections
        // instead of getting these back.
        QDBusConnection::disconnectFromBus("service");
        QDBusConnection::disconnectFromBus("caller");
    }

    // Calls convertFiles (or another method) on the service's connection and waits for the answer.
    QDBusMessage call(const QStringList& uris, const QString& method = QStringLiteral("convertFiles")) {
        // Addressed by the connection's unique bus name, so the service does not need to own a
        // well-known name for these tests.
        QDBusMessage message = QDBusMessage::createMethodCall(
            serviceBus.baseService(), QString::fromLatin1(ConvertFilesService::objectPath),
            QString::fromLatin1(ConvertFilesService::interfaceName), method);
        // The argument is left off for other methods, because D-Bus matches a call by its
        // signature too and openStatusPanel is called without one.
        if (method == QStringLiteral("convertFiles")) message << uris;
        // Both ends live in this thread, so a blocking call would keep the service from answering
        // it. The call is sent without waiting and its end is polled for.
        QDBusPendingCall pending = callerBus.asyncCall(message);
        EXPECT_TRUE(test::waitUntil([&] { return pending.isFinished(); }));
        return pending.reply();
    }

    QDBusConnection serviceBus;
    QDBusConnection callerBus;
    ConvertFilesService service;
    std::vector<QList<QUrl>> received;
};

TEST_F(ConvertFilesServiceTest, FileURIsReachTheHandlerAndAnythingElseIsRefusedWhole) {
    ASSERT_TRUE(serviceBus.isConnected()) << "the harness provides a session bus";
    ASSERT_TRUE(service.registerOn(serviceBus));
    service.setHandler([this](const QList<QUrl>& files) {
        received.push_back(files);
        // An empty optional from the handler means the files were taken; a text would be the
        // reason for refusing them.
        return std::optional<QString>();
    });

    const QDBusMessage accepted = call({"file:///tmp/a%20picture.jpg", "file://localhost/tmp/b.png"});
    EXPECT_EQ(accepted.type(), QDBusMessage::ReplyMessage) << accepted.errorMessage().toStdString();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (QList<QUrl>{QUrl("file:///tmp/a%20picture.jpg"), QUrl("file://localhost/tmp/b.png")}));
    // The URL is handed over still encoded, and %20 becomes a space when it is turned into a path.
    EXPECT_EQ(received[0][0].toLocalFile(), QStringLiteral("/tmp/a picture.jpg"));

    struct Case {
        const char* why;
        QStringList uris;
    };
    // Each row is refused whole. In the last one two of three URIs are good, yet none of them
    // reaches the handler, as the count after the loop shows.
    const std::vector<Case> refused{
        {"a web address", {"https://example.com/a.jpg"}},
        {"a file on another machine", {"file://server/share/a.jpg"}},
        {"a relative path", {"a.jpg"}},
        {"a path without its scheme", {"/tmp/a.jpg"}},
        {"a file URI with a query", {"file:///tmp/a.jpg?x=1"}},
        {"an empty string", {""}},
        {"one bad URI among good ones", {"file:///tmp/a.jpg", "sftp://host/b.png", "file:///tmp/c.png"}},
    };
    for (const auto& refusedCase : refused) {
        const QDBusMessage answer = call(refusedCase.uris);
        EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage) << refusedCase.why;
        EXPECT_EQ(answer.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")) << refusedCase.why;
        EXPECT_TRUE(answer.errorMessage().contains(QStringLiteral("Only files on this computer"))) << refusedCase.why;
    }
    EXPECT_EQ(received.size(), 1u) << "nothing refused reaches the converter";

    // An empty list is not an error, unlike the list holding one empty string above: it gets a
    // normal reply and the handler is left alone.
    const QDBusMessage none = call({});
    EXPECT_EQ(none.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(received.size(), 1u) << "no files, no call";
}

TEST_F(ConvertFilesServiceTest, FilesSentBeforeTheProgramIsReadyWaitForIt) {
    ASSERT_TRUE(service.registerOn(serviceBus));
    // No handler is set yet, so the normal reply means that the file was accepted and kept for
    // later.
    EXPECT_EQ(call({"file:///tmp/early.jpg"}).type(), QDBusMessage::ReplyMessage);
    // receive() is the way in without the bus. An empty result means accepted, and a value carries
    // the refusal.
    EXPECT_FALSE(service.receive({"file:///tmp/launch.png"}).has_value());
    EXPECT_TRUE(service.receive({"http://x/y.png"}).has_value()) << "a launch argument is judged the same way";

    // Setting the handler delivers what waited before the call returns. Both accepted files come
    // in the order they were sent, and the refused http address was not kept with them.
    service.setHandler([this](const QList<QUrl>& files) {
        received.push_back(files);
        return std::optional<QString>();
    });
    ASSERT_EQ(received.size(), 1u) << "what waited arrives in one call";
    EXPECT_EQ(received[0], (QList<QUrl>{QUrl("file:///tmp/early.jpg"), QUrl("file:///tmp/launch.png")}));
    EXPECT_FALSE(service.receive({"file:///tmp/later.png"}).has_value());
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1], QList<QUrl>{QUrl("file:///tmp/later.png")});
}

// A second launch without files asks the running program for its status panel, also before the
// program is ready for it.
TEST_F(ConvertFilesServiceTest, ASecondLaunchWithoutFilesOpensTheStatusPanel) {
    ASSERT_TRUE(service.registerOn(serviceBus));
    EXPECT_EQ(call({}, QStringLiteral("openStatusPanel")).type(), QDBusMessage::ReplyMessage);
    int opened = 0;
    service.setOpenStatusPanel([&] { ++opened; });
    EXPECT_EQ(opened, 1) << "the request that waited";
    // Setting a callback again must not repeat the waiting request, which the first one used up.
    // From here on this callback is the one that counts.
    service.setOpenStatusPanel([&] { ++opened; });
    EXPECT_EQ(opened, 1) << "told once";
    const QDBusMessage answer = call({}, QStringLiteral("openStatusPanel"));
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(received.empty());
}

TEST_F(ConvertFilesServiceTest, TooManyFilesAndFilesTheConverterCannotTakeNowAreRefusedWithTheReason) {
    ASSERT_TRUE(service.registerOn(serviceBus));
    std::optional<QString> busy;
    // Stands in for the converter: it takes the files while busy is empty and returns the reason
    // once it is set. busy is captured by reference, so assigning it further down changes the next
    // answer.
    service.setHandler([&](const QList<QUrl>& files) {
        if (!busy) received.push_back(files);
        return busy;
    });

    QStringList many;
    // Counts from 0 up to and including 10'000, which makes 10'001 files, one over the limit.
    // Removing the last leaves exactly 10'000, the largest list still accepted.
    for (int i = 0; i <= 10'000; ++i) many.push_back(QStringLiteral("file:///tmp/%1.png").arg(i));
    const QDBusMessage tooMany = call(many);
    EXPECT_EQ(tooMany.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(tooMany.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_EQ(tooMany.errorMessage(), QStringLiteral("Ostrel converts up to 10000 files at a time."));
    many.removeLast();
    EXPECT_EQ(call(many).type(), QDBusMessage::ReplyMessage) << "as many as it takes";
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].size(), 10'000);

    busy = QStringLiteral("Ostrel is converting other files.");
    const QDBusMessage refused = call({"file:///tmp/a.png"});
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    // A different error name from the one for bad or too many files, so a caller can tell a
    // request that is wrong in itself from one that came while the converter was busy.
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.Failed"));
    EXPECT_EQ(refused.errorMessage(), *busy);
    const auto launched = service.receive({"file:///tmp/b.png"});
    ASSERT_TRUE(launched);
    EXPECT_EQ(launched->first, ConvertFilesService::Refusal::busy);
    EXPECT_EQ(received.size(), 1u);
}

} // namespace
} // namespace ostrel
