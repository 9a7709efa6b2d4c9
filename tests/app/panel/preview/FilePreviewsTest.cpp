#include "PreviewFixture.h"

#include "panel/preview/ElidedLabel.h"
#include "panel/preview/FilesPreview.h"
#include "panel/preview/SingleFilePreview.h"

#include <fstream>

namespace ostrel::test {
namespace {

using preview::ElidedLabel;
using preview::FilesPreview;
using preview::SingleFilePreview;

class FilePreviewTest : public ::testing::Test {
protected:
    FilePreviewTest() : icons(iconSource) {}

    // A file in the temporary folder, made unless `exists` is false.
    URL file(const std::string& name, bool exists = true) {
        const auto path = folder.path() / name;
        if (exists) std::ofstream(path) << "content";
        return *URL::parse("file://" + QUrl::toPercentEncoding(QString::fromStdString(path.string()), "/").toStdString());
    }
    QString path(const std::string& name) const { return QString::fromStdString((folder.path() / name).string()); }
    QString folderPath() const { return QString::fromStdString(folder.path().string()); }

    TemporaryDirectory folder;
    FakeIconSource iconSource;
    IconCache icons;
    FakeDesktopServices desktop;
    FakeFileThumbnailer thumbnailer;
    ManualScheduler clock;
};

class SingleFilePreviewTest : public FilePreviewTest {};

TEST_F(SingleFilePreviewTest, AnExistingFileShowsItsNameFolderAndRevealButtonAndGetsItsThumbnail) {
    thumbnailer.withThumbnail = {path("report 1.pdf")};
    SingleFilePreview view(file("report 1.pdf"), icons, desktop, thumbnailer, clock);
    EXPECT_EQ(text(child<QLabel>(view, "name")), "report 1.pdf");
    EXPECT_EQ(child<ElidedLabel>(view, "where")->text(), folderPath());
    EXPECT_FALSE(view.image().showsThumbnail()) << "the icon shows until the thumbnail is there";
    EXPECT_EQ(view.image().opacity(), 1.0);
    EXPECT_EQ(iconSource.fileRequests, std::vector<QString>{path("report 1.pdf")});

    clock.runAllBackgroundWork();
    EXPECT_EQ(thumbnailer.requests(), std::vector<QString>{path("report 1.pdf")});
    EXPECT_EQ(thumbnailer.lastMaxPixels(), 440);
    ASSERT_TRUE(view.thumbnail().has_value());
    EXPECT_TRUE(view.image().showsThumbnail());
    // The 300 by 200 thumbnail fills the 220 by 180 picture's width.
    EXPECT_EQ(view.image().pictureRect().size(), QSizeF(220, 220.0 * 200 / 300));

    child<QAbstractButton>(view, "reveal")->click();
    EXPECT_EQ(desktop.shown, std::vector<QString>{path("report 1.pdf")});
}

TEST_F(SingleFilePreviewTest, AFileWithoutThumbnailKeepsItsIcon) {
    SingleFilePreview view(file("notes.txt"), icons, desktop, thumbnailer, clock);
    clock.runAllBackgroundWork();
    EXPECT_EQ(thumbnailer.requests().size(), 1u);
    EXPECT_FALSE(view.thumbnail().has_value());
    EXPECT_FALSE(view.image().showsThumbnail());
    EXPECT_EQ(view.image().pictureRect().size(), QSizeF(180, 180));
}

TEST_F(SingleFilePreviewTest, AMissingFileIsDimmedSaysMovedOrDeletedAndAsksForNoThumbnail) {
    thumbnailer.withThumbnail = {path("gone.png")};
    SingleFilePreview view(file("gone.png", false), icons, desktop, thumbnailer, clock);
    clock.runAllBackgroundWork();
    EXPECT_TRUE(thumbnailer.requests().empty());
    EXPECT_EQ(text(child<QLabel>(view, "name")), "gone.png");
    EXPECT_EQ(child<ElidedLabel>(view, "where")->text().toStdString(), "Moved or deleted");
    EXPECT_EQ(view.image().opacity(), 0.4);
    EXPECT_EQ(view.findChild<QAbstractButton*>(QStringLiteral("reveal")), nullptr);
    EXPECT_EQ(iconSource.fileRequests.size(), 1u) << "the icon is still shown";
}

TEST_F(SingleFilePreviewTest, AThumbnailThatArrivesAfterTheViewWentIsDropped) {
    thumbnailer.withThumbnail = {path("a.png")};
    auto view = std::make_unique<SingleFilePreview>(file("a.png"), icons, desktop, thumbnailer, clock);
    view.reset();
    EXPECT_NO_FATAL_FAILURE(clock.runAllBackgroundWork());
    EXPECT_EQ(clock.waitingWork(), 0u);
}

TEST_F(SingleFilePreviewTest, ANameNeverReadsAsMarkup) {
    SingleFilePreview view(file("<b>bold&amp;.txt"), icons, desktop, thumbnailer, clock);
    EXPECT_EQ(child<QLabel>(view, "name")->textFormat(), Qt::PlainText);
    EXPECT_EQ(text(child<QLabel>(view, "name")), "<b>bold&amp;.txt");
}

class FilesPreviewTest : public FilePreviewTest {};

TEST_F(FilesPreviewTest, ListsEveryFileInOrderAndMarksTheMissingOnes) {
    FilesPreview view({file("b.txt"), file("gone.txt", false), file("a.txt")}, icons, desktop);
    const auto rows = view.widget()->findChildren<QWidget*>(QStringLiteral("file"), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 3);
    const std::vector<std::tuple<std::string, std::string, bool>> expected{
        {"b.txt", folderPath().toStdString(), true},
        {"gone.txt", "Moved or deleted", false},
        {"a.txt", folderPath().toStdString(), true},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& [name, where, exists] = expected[static_cast<std::size_t>(i)];
        EXPECT_EQ(child<ElidedLabel>(*rows[i], "name")->text().toStdString(), name);
        EXPECT_EQ(child<ElidedLabel>(*rows[i], "where")->text().toStdString(), where);
        EXPECT_EQ(rows[i]->findChild<QAbstractButton*>(QStringLiteral("reveal")) != nullptr, exists) << name;
    }
    rows[2]->findChild<QAbstractButton*>(QStringLiteral("reveal"))->click();
    EXPECT_EQ(desktop.shown, std::vector<QString>{path("a.txt")});
    EXPECT_EQ(rows[0]->findChild<QAbstractButton*>(QStringLiteral("reveal"))->toolTip().toStdString(),
              "Show in File Manager");
}

TEST_F(FilesPreviewTest, FiveHundredFilesAreAllListedWithTheirIconsFromTheCache) {
    std::vector<URL> urls;
    for (int i = 0; i < 500; ++i) urls.push_back(file("f" + std::to_string(i), false));
    urls.push_back(urls.front());
    FilesPreview view(urls, icons, desktop);
    EXPECT_EQ(view.rowCount(), 501);
    EXPECT_EQ(view.widget()->findChildren<QWidget*>(QStringLiteral("file"), Qt::FindDirectChildrenOnly).size(), 501);
    EXPECT_EQ(iconSource.fileRequests.size(), 501u) << "the repeated file's icon was evicted by then";

    FilesPreview again(std::vector<URL>(urls.end() - 10, urls.end()), icons, desktop);
    EXPECT_EQ(iconSource.fileRequests.size(), 501u) << "recent icons come from the cache";
}

TEST(ElidedLabelTest, ShortensInTheMiddle) {
    ElidedLabel label(QStringLiteral("/home/someone/a/very/long/path/to/a/folder/that/does/not/fit"), Qt::AlignLeft);
    label.resize(label.sizeHint());
    EXPECT_EQ(label.shownText(), label.text());
    label.resize(label.sizeHint().width() / 2, label.sizeHint().height());
    const QString shown = label.shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/home"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("fit"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

} // namespace
} // namespace ostrel::test
