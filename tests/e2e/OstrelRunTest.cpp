#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(OstrelRunTest, KeepsRunningUnderXUntilTerminated) {
    QProcess ostrel;
    ostrel.start(OSTREL_BINARY, {});
    ASSERT_TRUE(ostrel.waitForStarted(10'000));
    EXPECT_FALSE(ostrel.waitForFinished(2'000)) << ostrel.readAllStandardError().toStdString();
    ostrel.terminate();
    ASSERT_TRUE(ostrel.waitForFinished(10'000));
}

} // namespace
