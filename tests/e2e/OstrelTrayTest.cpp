// The tray icon of the real program in a real XEmbed tray (trayer): it shows there, a click opens the
// status panel under it and the next closes it, and files sent over the session bus open the panel
// with them.

#include "EnsureQtApplication.h"
#include "OstrelSession.h"
#include "XClients.h"
#include "pictures/PictureRecipe.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QRect>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

QStringList lines(const QString& text) { return text.split('\n', Qt::SkipEmptyParts); }

class OstrelTrayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QCoreApplication>("ostrel_e2e_tray_tests"); }

    void SetUp() override {
        // A tray along the top edge, in the middle, that keeps windows below it.
        tray.start("trayer", {"--edge", "top", "--align", "center", "--widthtype", "request", "--height", "24",
                              "--SetDockType", "true", "--SetPartialStrut", "true"});
        ASSERT_TRUE(tray.waitForStarted(10'000));
        ASSERT_TRUE(eventually([&] { return !trayWindows().isEmpty(); })) << "trayer shows";
        session.environment().insert("QT_LOGGING_RULES", "ostrel.panel.debug=true;ostrel.convert.debug=true");
        session.start();
        ASSERT_TRUE(eventually([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered("org.ostrel.Ostrel").value();
        })) << session.errors();
    }

    void TearDown() override {
        session.stop();
        tray.terminate();
        tray.waitForFinished(5000);
    }

    QStringList trayWindows() {
        return lines(run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(tray.processId())}));
    }

    // The program's window that the tray holds: one of its windows among the tray's descendants.
    QString iconWindow() {
        QString tree;
        for (const QString& window : trayWindows()) tree += run("xwininfo", {"-tree", "-id", window});
        for (const QString& window : lines(run("xdotool", {"search", "--pid", QString::number(session.process().processId())}))) {
            const QString hex = "0x" + QString::number(window.toULongLong(), 16);
            if (tree.contains(QRegularExpression("\\b" + hex + "\\b"))) return window;
        }
        return {};
    }

    // The status panel: the program's visible window titled "Ostrel", other than the icon's.
    QString panelWindow() {
        const QString icon = iconWindow();
        for (const QString& window : lines(run("xdotool", {"search", "--onlyvisible", "--pid",
                                                           QString::number(session.process().processId()), "--name",
                                                           "^Ostrel$"}))) {
            if (window != icon) return window;
        }
        return {};
    }

    void click(const QRect& on) {
        run("xdotool", {"mousemove", QString::number(on.center().x()), QString::number(on.center().y()), "click", "1"});
    }

    QProcess tray;
    OstrelSession session;
    TemporaryDirectory folder;
};

TEST_F(OstrelTrayTest, TheIconShowsInTheTrayAndAClickOpensTheStatusPanelUnderIt) {
    QString icon;
    ASSERT_TRUE(eventually([&] { return !(icon = iconWindow()).isEmpty(); })) << "the icon is in the tray: " << session.errors();
    std::optional<QRect> place;
    ASSERT_TRUE(eventually([&] { return (place = geometryOf(icon)) && place->width() > 1; }));
    EXPECT_TRUE(panelWindow().isEmpty()) << "closed at launch";

    click(*place);
    QString panel;
    ASSERT_TRUE(eventually([&] { return !(panel = panelWindow()).isEmpty(); })) << session.errors();
    std::optional<QRect> frame;
    ASSERT_TRUE(eventually([&] { return (frame = geometryOf(panel)) && frame->top() > place->bottom(); }))
        << "below the icon: " << (frame ? frame->top() : -1) << " under " << place->bottom();
    EXPECT_LE(frame->top(), place->bottom() + 12) << "right under it";
    EXPECT_LE(std::abs(frame->center().x() - place->center().x()), 2) << "centred on it";

    click(*place);
    EXPECT_TRUE(eventually([&] { return panelWindow().isEmpty(); }))
        << "the next click closes it: " << session.errors();
}

TEST_F(OstrelTrayTest, FilesSentOverTheBusOpenTheStatusPanelWithThem) {
    QStringList uris;
    for (const char* name : {"one.png", "two.jpg"}) {
        writePicture(folder.path() / name, {.suffix = std::filesystem::path(name).extension().string()});
        uris << QUrl::fromLocalFile(QString::fromStdString((folder.path() / name).string())).toString();
    }
    ASSERT_TRUE(eventually([&] { return !iconWindow().isEmpty(); })) << session.errors();
    QDBusMessage call = QDBusMessage::createMethodCall("org.ostrel.Ostrel", "/org/ostrel/Ostrel", "org.ostrel.Ostrel",
                                                       "convertFiles");
    call << uris;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 30'000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_TRUE(eventually([&] { return !panelWindow().isEmpty(); })) << session.errors();
    EXPECT_TRUE(eventually([&] { return session.errors().find("ostrel.convert: picked 2 files") != std::string::npos; }))
        << session.errors();
}

} // namespace
} // namespace ostrel::test
