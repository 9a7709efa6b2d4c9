/*
 * Runs the built program as a child process with no display in its environment, and judges each
 * run from outside by how it ended, its exit code and what it wrote.
 */
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

TEST(OstrelLaunchTest, WithoutDisplayExplainsAndFails) {
    QProcess ostrel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The copied environment may name the display the tests run under, and the program would then
    // start normally instead of failing.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    ostrel.setProcessEnvironment(env);
    ostrel.start(OSTREL_BINARY, {});
    ASSERT_TRUE(ostrel.waitForFinished(30'000));
    // A crash can leave a nonzero code too, so the next check means a deliberate failure only
    // after this one.
    EXPECT_EQ(ostrel.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(ostrel.exitCode(), 0);
    const QString err = QString::fromUtf8(ostrel.readAllStandardError());
    EXPECT_TRUE(err.contains("no X11 display")) << err.toStdString();
}

// The usage and the version are printed at once, whatever the session: nothing is started for them.
TEST(OstrelLaunchTest, HelpAndVersionPrintAndEndWithoutStartingAnything) {
    const struct {
        QStringList arguments;
        QString output;
    } cases[] = {
        {{"--help"}, "Usage: ostrel [FILE...] [-Setting value...]\n"},
        {{"-h"}, "Usage: ostrel [FILE...] [-Setting value...]\n"},
        {{"a.png", "--version"}, "Ostrel " OSTREL_VERSION "\n"},
        {{"-v"}, "Ostrel " OSTREL_VERSION "\n"},
    };
    for (const auto& c : cases) {
        QProcess ostrel;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        // With the bus address gone as well, a run that relied on either would show it here.
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        ostrel.setProcessEnvironment(env);
        ostrel.start(OSTREL_BINARY, c.arguments);
        ASSERT_TRUE(ostrel.waitForFinished(30'000));
        EXPECT_EQ(ostrel.exitStatus(), QProcess::NormalExit);
        // The message is evaluated only on failure, so after a pass the error output is still
        // unread for the last check.
        EXPECT_EQ(ostrel.exitCode(), 0) << ostrel.readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(ostrel.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(c.output)) << out.toStdString();
        EXPECT_TRUE(ostrel.readAllStandardError().isEmpty());
    }
}

} // namespace
