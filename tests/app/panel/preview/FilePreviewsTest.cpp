/*
 * Checks the previews of one file and of many files, and the list model and shortened label they
 * use. The fixture supplies real files in a temporary folder, with fakes for icons, thumbnails and
 * the desktop that record what they are asked. Thumbnail work waits in a manual scheduler until a
 * test runs it, so the state before and after can both be seen. The list tests paint the view
 * offscreen and compare the files looked at with the rows in sight, which holds the cost of a long
 * list down.
 */
#include "PreviewFixture.h"

#include "panel/preview/ElidedLabel.h"
#include "panel/preview/FileListModel.h"
#include "panel/preview/FileRowDelegate.h"
#include "panel/preview/FilesPreview.h"
#include "panel/preview/SingleFilePreview.h"

#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <fstream>
#include <set>
#include <tuple>

namespace ostrel::test {
namespace {

using preview::ElidedLabel;
using preview::FileFacts;
using preview::FileListModel;
using preview::FileRowDelegate;
using preview::FilesPreview;
using preview::SingleFilePreview;

// The order of the members matters: `icons` is built from `iconSource`, so the source has to be
// declared before it and is destroyed after it.
class FilePreviewTest : public ::testing::Test {
protected:
    FilePreviewTest() : icons(iconSource) {}

    // A file in the temporary folder, made unless `exists` is false.
    URL file(const std::string& name, bool exists = true) {
        const auto path = folder.path() / name;
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before a view looks for it.
        if (exists) std::ofstream(path) << "content";
        // Spaces, "<" or "&" in a name are percent-encoded, while "/" is kept so that the path
        // still splits into folders. The views are expected to give back the decoded path, the
        // same as path(name).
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
    // Only paths listed here get a thumbnail from the fake; others are requested but yield none.
    thumbnailer.withThumbnail = {path("report 1.pdf")};
    SingleFilePreview view(file("report 1.pdf"), icons, desktop, thumbnailer, clock);
    EXPECT_EQ(text(child<QLabel>(view, "name")), "report 1.pdf");
    EXPECT_EQ(child<ElidedLabel>(view, "where")->text(), folderPath());
    EXPECT_FALSE(view.image().showsThumbnail()) << "the icon shows until the thumbnail is there";
    EXPECT_EQ(view.image().opacity(), 1.0);
    EXPECT_EQ(iconSource.fileRequests, std::vector<QString>{path("report 1.pdf")});

    clock.runAllBackgroundWork();
    EXPECT_EQ(thumbnailer.requests(), std::vector<QString>{path("report 1.pdf")});
    // 440 is twice the picture's width of 220.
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
    // The icon is square, so the picture's height of 180 limits it, not the width of 220.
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
    // The button must not exist at all; a disabled one would fail here.
    EXPECT_EQ(view.findChild<QAbstractButton*>(QStringLiteral("reveal")), nullptr);
    EXPECT_EQ(iconSource.fileRequests.size(), 1u) << "the icon is still shown";
}

TEST_F(SingleFilePreviewTest, AThumbnailThatArrivesAfterTheViewWentIsDropped) {
    thumbnailer.withThumbnail = {path("a.png")};
    auto view = std::make_unique<SingleFilePreview>(file("a.png"), icons, desktop, thumbnailer, clock);
    // The constructor has already queued the thumbnail work, so the work now runs with its view
    // gone. It must finish without touching the view and leave nothing waiting.
    view.reset();
    EXPECT_NO_FATAL_FAILURE(clock.runAllBackgroundWork());
    EXPECT_EQ(clock.waitingWork(), 0u);
}

// A QLabel left on its automatic text format would take "<b>" for rich text and show "&amp;" as
// "&", hiding the file's real name.
TEST_F(SingleFilePreviewTest, ANameNeverReadsAsMarkup) {
    SingleFilePreview view(file("<b>bold&amp;.txt"), icons, desktop, thumbnailer, clock);
    EXPECT_EQ(child<QLabel>(view, "name")->textFormat(), Qt::PlainText);
    EXPECT_EQ(text(child<QLabel>(view, "name")), "<b>bold&amp;.txt");
}

class FilesPreviewTest : public FilePreviewTest {
protected:
    // What a row says: its name, where it is, whether it offers the reveal button.
    static std::tuple<std::string, std::string, bool> row(const FilesPreview& view, int r) {
        // Reads the roles from the model, so rows can be checked whether or not they are painted.
        const QModelIndex index = view.rows().index(r);
        return {index.data(Qt::DisplayRole).toString().toStdString(),
                index.data(FileListModel::WhereRole).toString().toStdString(),
                index.data(FileListModel::ExistsRole).toBool()};
    }
    // The reveal button is an area of the row and not a widget, so clicks go to the viewport at
    // this point. The row's rectangle comes from the view's layout, so the view needs its size
    // first.
    static QPoint revealCentre(FilesPreview& view, int r) {
        return FileRowDelegate::revealRect(view.visualRect(view.rows().index(r))).center();
    }
};

TEST_F(FilesPreviewTest, ListsEveryFileInOrderAndMarksTheMissingOnes) {
    FilesPreview view({file("b.txt"), file("gone.txt", false), file("a.txt")}, icons, desktop);
    view.resize(500, 300);
    view.show();
    ASSERT_EQ(view.rowCount(), 3);
    const std::vector<std::tuple<std::string, std::string, bool>> expected{
        {"b.txt", folderPath().toStdString(), true},
        {"gone.txt", "Moved or deleted", false},
        {"a.txt", folderPath().toStdString(), true},
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row(view, i), expected[static_cast<std::size_t>(i)]) << i;

    // The button of a missing file is not there: a click where it would be shows nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, revealCentre(view, 1));
    EXPECT_TRUE(desktop.shown.empty());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, revealCentre(view, 2));
    EXPECT_EQ(desktop.shown, std::vector<QString>{path("a.txt")});
    // A click on the row beside the button reveals nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.rows().index(0)).center());
    // Still the one entry from the click before.
    EXPECT_EQ(desktop.shown.size(), 1u);

    // Sent directly, so the test need not wait for the pointer to rest. The tooltip is global to
    // the application and is hidden again afterwards.
    QHelpEvent help(QEvent::ToolTip, revealCentre(view, 0), view.viewport()->mapToGlobal(revealCentre(view, 0)));
    QCoreApplication::sendEvent(view.viewport(), &help);
    EXPECT_EQ(QToolTip::text().toStdString(), "Show in File Manager");
    QToolTip::hideText();

    // The missing file's icon is drawn at 40%, the others whole.
    const QImage picture = view.viewport()->grab().toImage();
    // Takes the colour at the middle of the icon, which lies at the row's left edge and is centred
    // in its height.
    const auto iconCentre = [&](int r) {
        const QRect rect = view.visualRect(view.rows().index(r));
        return picture.pixelColor(rect.left() + FileRowDelegate::iconSize / 2, rect.top() + FileRowDelegate::rowHeight / 2);
    };
    EXPECT_EQ(iconCentre(0), QColor(Qt::darkCyan));
    EXPECT_EQ(iconCentre(2), QColor(Qt::darkCyan));
    EXPECT_NE(iconCentre(1), QColor(Qt::darkCyan));
    // The pixel near the bottom lies below the three rows and gives the plain background.
    // Differing from it shows that the missing file's icon is faint, not absent.
    EXPECT_NE(iconCentre(1), picture.pixelColor(picture.width() / 2, picture.height() - 2)) << "still drawn";
}

TEST_F(FilesPreviewTest, FiveHundredFilesAreAllListedWithOneIconPerKind) {
    std::vector<URL> urls;
    for (int i = 0; i < 500; ++i) urls.push_back(file("f" + std::to_string(i) + (i % 2 ? ".txt" : ".pdf"), false));
    // Repeats the first file as row 500, where 500 % 500 = 0 gives "f0.pdf" again; a duplicate
    // keeps a row of its own.
    urls.push_back(urls.front());
    FilesPreview view(urls, icons, desktop);
    ASSERT_EQ(view.rowCount(), 501);
    for (int i = 0; i < 501; ++i) {
        const std::string name = "f" + std::to_string(i % 500) + (i % 500 % 2 ? ".txt" : ".pdf");
        EXPECT_EQ(std::get<0>(row(view, i)), name);
        EXPECT_FALSE(view.rows().index(i).data(Qt::DecorationRole).value<QIcon>().isNull());
    }
    // In the order first met: row 0 is a PDF and row 1 a text file. The other 499 rows reuse these
    // two icons, and the type comes from the name, since none of the files exist.
    EXPECT_EQ(iconSource.typeRequests, (std::vector<QString>{QStringLiteral("application/pdf"), QStringLiteral("text/plain")}));
    EXPECT_TRUE(iconSource.fileRequests.empty()) << "no icon is asked for one file";
}

// A copied list of 10,000 files (as many as capture takes): the view makes no widget per file and
// looks only at the files of the rows in sight, before and after a scroll to the end.
TEST_F(FilesPreviewTest, TenThousandFilesCostOnlyTheRowsInSight) {
    std::vector<QString> looked;
    const FileFacts::Probe probe = [&](const QString& p) {
        looked.push_back(p);
        // The first call answers missing, the second present, and so on, so both kinds of row get
        // painted.
        return FileFacts::Presence{looked.size() % 2 == 0, false};
    };
    std::vector<URL> urls;
    for (int i = 0; i < 10'000; ++i) urls.push_back(file("file " + std::to_string(i) + ".txt", false));
    FilesPreview many(urls, icons, desktop, nullptr, probe);
    // A list of three files gives the number of child widgets a view has anyway, to compare the
    // long list with.
    FilesPreview few(std::vector<URL>(urls.begin(), urls.begin() + 3), icons, desktop);
    for (FilesPreview* view : {&many, &few}) {
        view->resize(560, 400);
        view->show();
        // Grabbing paints at once, and painting is what makes the view look at its files.
        view->viewport()->grab();
    }
    EXPECT_EQ(many.rowCount(), 10'000);
    EXPECT_EQ(many.findChildren<QWidget*>().size(), few.findChildren<QWidget*>().size()) << "no widget per file";

    // The rows in sight, top to bottom, by the paths they name.
    const auto inSight = [&] {
        // Worked out from the rows' geometry alone, independent of what the probe recorded, so
        // that the two can be checked against each other.
        std::set<QString> paths;
        for (int r = 0; r < many.rowCount(); ++r) {
            if (many.visualRect(many.rows().index(r)).intersects(many.viewport()->rect()))
                paths.insert(path("file " + std::to_string(r) + ".txt"));
        }
        return paths;
    };
    const std::set<QString> top = inSight();
    ASSERT_GE(top.size(), 5u);
    EXPECT_LE(top.size(), 12u);
    EXPECT_EQ(std::set<QString>(looked.begin(), looked.end()), top) << "only the rows in sight are looked at";
    EXPECT_EQ(looked.size(), top.size()) << "each once";

    // The jump goes straight to the end, so the rows between must not be looked at: the expected
    // set is the top rows plus the bottom ones.
    many.verticalScrollBar()->setValue(many.verticalScrollBar()->maximum());
    many.viewport()->grab();
    std::set<QString> expected = top;
    const std::set<QString> bottom = inSight();
    expected.insert(bottom.begin(), bottom.end());
    EXPECT_TRUE(bottom.contains(path("file 9999.txt")));
    EXPECT_EQ(std::set<QString>(looked.begin(), looked.end()), expected);
    EXPECT_EQ(iconSource.typeRequests, std::vector<QString>{QStringLiteral("text/plain")}) << "one icon for one kind";
}

TEST(FileListModelTest, KeepsWhatItSawOfTheLatestRowsOnly) {
    FakeIconSource source;
    IconCache icons(source);
    std::vector<QString> looked;
    std::vector<URL> urls;
    // Twice as many rows as the model keeps, so walking through them all pushes the first ones
    // out.
    const int count = 2 * FileListModel::keptRows;
    for (int i = 0; i < count; ++i) urls.push_back(*URL::parse("file:///files/" + std::to_string(i)));
    FileListModel rows(urls, icons, [&](const QString& p) {
        looked.push_back(p);
        // Rows whose number ends in 0 are folders: row 10 is one, row 11 is not.
        return FileFacts::Presence{true, p.endsWith(QLatin1Char('0'))};
    });
    for (int i = 0; i < count; ++i) EXPECT_EQ(rows.facts(i).name, QString::number(i));
    EXPECT_EQ(looked.size(), static_cast<std::size_t>(count));
    EXPECT_TRUE(rows.facts(10).isFolder);
    EXPECT_FALSE(rows.facts(11).isFolder);

    // Asking for the old rows 10 and 11 may have called the probe again, so the record is emptied
    // before counting.
    looked.clear();
    rows.facts(count - 1);
    EXPECT_TRUE(looked.empty()) << "a recent row is not looked at again";
    rows.facts(1);
    EXPECT_EQ(looked, std::vector<QString>{QStringLiteral("/files/1")}) << "an old one was let go, and is looked at again";
}

TEST(ElidedLabelTest, ShortensInTheMiddle) {
    ElidedLabel label(QStringLiteral("/home/someone/a/very/long/path/to/a/folder/that/does/not/fit"), Qt::AlignLeft);
    label.resize(label.sizeHint());
    EXPECT_EQ(label.shownText(), label.text());
    // The size hint fits the whole text, so half its width forces shortening. Both ends of the
    // path must survive around the ellipsis, U+2026.
    label.resize(label.sizeHint().width() / 2, label.sizeHint().height());
    const QString shown = label.shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/home"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("fit"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

} // namespace
} // namespace ostrel::test
