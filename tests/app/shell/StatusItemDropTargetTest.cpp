// Files dropped on the tray icon's window: a drag of files is taken as a copy and told of as it
// enters; its drop hands over the local files; a drag of anything else is refused and tells nobody.
#include "shell/StatusItemDropTarget.h"

#include "EnsureQtApplication.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel {
namespace {

class StatusItemDropTargetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureQtApplication<QApplication>("ostrel_app_shell_tests"); }

    static std::unique_ptr<QMimeData> files(const QList<QUrl>& urls) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    }

    // Sends a drag entering the window and then a drop, and answers whether each was accepted.
    std::pair<bool, bool> dragAndDrop(const QMimeData& data) {
        QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QDropEvent drop(QPointF(4, 4), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        EXPECT_TRUE(!enter.isAccepted() || enter.dropAction() == Qt::CopyAction) << "taken as a copy";
        return {enter.isAccepted(), drop.isAccepted()};
    }

    QWidget window;
    int entered = 0;
    std::vector<QList<QUrl>> dropped;
    StatusItemDropTarget target{window, [this] { ++entered; }, [this](const QList<QUrl>& urls) { dropped.push_back(urls); }};
};

TEST_F(StatusItemDropTargetTest, FilesAreTakenAndEverythingElseRefused) {
    EXPECT_TRUE(window.acceptDrops()) << "the window is asked to take drops";
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/home/u/a.png"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/home/u/b c.pdf"));

    EXPECT_EQ(dragAndDrop(*files({a, b})), std::make_pair(true, true));
    EXPECT_EQ(entered, 1);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0], (QList<QUrl>{a, b}));

    EXPECT_EQ(dragAndDrop(*files({QUrl(QStringLiteral("https://example.com/a.png")), a})), std::make_pair(true, true));
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[1], QList<QUrl>{a}) << "only the local files";

    QMimeData text;
    text.setText(QStringLiteral("some words"));
    EXPECT_EQ(dragAndDrop(text), std::make_pair(false, false));
    EXPECT_EQ(dragAndDrop(*files({QUrl(QStringLiteral("https://example.com/a.png"))})), std::make_pair(false, false));
    EXPECT_EQ(entered, 2) << "refused drags open nothing";
    EXPECT_EQ(dropped.size(), 2u);
}

} // namespace
} // namespace ostrel
