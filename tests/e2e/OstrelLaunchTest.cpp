#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

TEST(OstrelLaunchTest, WithoutDisplayExplainsAndFails) {
    QProcess ostrel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    ostrel.setProcessEnvironment(env);
    ostrel.start(OSTREL_BINARY, {});
    ASSERT_TRUE(ostrel.waitForFinished(30'000));
    EXPECT_EQ(ostrel.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(ostrel.exitCode(), 0);
    const QString err = QString::fromUtf8(ostrel.readAllStandardError());
    EXPECT_TRUE(err.contains("no X11 display")) << err.toStdString();
}

} // namespace
