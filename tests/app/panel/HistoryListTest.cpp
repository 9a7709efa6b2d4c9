#include "PanelWorld.h"

#include "panel/HistoryList.h"
#include "panel/HistoryListModel.h"
#include "panel/HistoryRowDelegate.h"
#include "panel/HistoryView.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using RowKind = HistoryListModel::RowKind;

class HistoryListTest : public ::testing::Test, public PanelWorld {
protected:
    void TearDown() override { controller.close(); }

    HistoryList& list() { return *controller.view().list(); }
    HistoryListModel& rows() { return list().rows(); }
    QRect rowRect(ClipID id) { return list().rowRect(id).value_or(QRect()); }
    // Whether the whole 36-point row shows below the pinned header.
    bool fullyVisible(ClipID id) {
        const QRect rect = rowRect(id);
        return rect.top() >= HistoryRowDelegate::headerHeight() &&
               rect.top() + HistoryRowDelegate::rowHeight <= list().viewport()->height();
    }
    // Clicks a row, by default in the empty space at its right end.
    void click(ClipID id, Qt::KeyboardModifiers modifiers = {}, int x = -1) {
        if (x < 0) x = list().viewport()->width() - 12;
        QTest::mouseClick(list().viewport(), Qt::LeftButton, modifiers, QPoint(x, rowRect(id).top() + 18));
        settle();
    }
};

TEST_F(HistoryListTest, RowsFollowTheSectionsWithHeadersAndTitlesAsTyped) {
    const ClipID pinned = addText("<b>pinned</b> &amp; kept", 30);
    pin(pinned);
    addText("today 1", 1);
    addText("today 2", 2);
    addAt(textSnapshot("a week ago"), monday - Seconds(8 * 86400));
    openPanel();

    std::vector<std::string> shown;
    for (int r = 0; r < rows().rowCount(); ++r) {
        const QModelIndex index = rows().index(r);
        const auto kind = static_cast<RowKind>(index.data(HistoryListModel::RowKindRole).toInt());
        const std::string title = index.data(Qt::DisplayRole).toString().toStdString();
        if (kind == RowKind::header) shown.push_back("# " + title);
        if (kind == RowKind::item) shown.push_back(title + " " + HistoryRowDelegate::hint(index.data(HistoryListModel::ItemIndexRole).toULongLong()).toStdString());
        if (kind == RowKind::bottomMargin) shown.push_back("(margin)");
    }
    // The Ctrl+digit hints count across sections.
    EXPECT_EQ(shown, (std::vector<std::string>{"# Pinned", "<b>pinned</b> &amp; kept Ctrl+1", "# Today", "today 1 Ctrl+2",
                                               "today 2 Ctrl+3", "# Sunday, 1 December", "a week ago Ctrl+4", "(margin)"}));
}

TEST_F(HistoryListTest, HintsStopAfterTheNinthRow) {
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(HistoryRowDelegate::hint(i), QStringLiteral("Ctrl+") + QString::number(i + 1));
    EXPECT_EQ(HistoryRowDelegate::hint(9), QString());
    EXPECT_EQ(HistoryRowDelegate::hint(1999), QString());
}

TEST_F(HistoryListTest, ClicksSelectThroughTheModelAndADoubleClickPastes) {
    const auto ids = addTexts(5);
    openPanel();
    // The empty space at the right of a row takes the click.
    click(ids[2]);
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{ids[2]}));
    EXPECT_TRUE(rows().index(*rows().rowOf(ids[2])).data(HistoryListModel::SelectedRole).toBool());
    click(ids[4], Qt::ControlModifier, 60);
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{ids[2], ids[4]}));
    click(ids[0], Qt::ShiftModifier);
    EXPECT_EQ(selectedIDs(), (std::vector<ClipID>{ids[0], ids[1], ids[2], ids[3], ids[4]}));

    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, QPoint(100, rowRect(ids[3]).top() + 18));
    settle();
    EXPECT_EQ(chosen, (std::vector<Choice>{{"entry 4", PasteMode::paste}}));

    // While a reload is on its way the double-clicked row's own entry is pasted, at once: the new list
    // would hold another entry at its place.
    model.setQuery("entry 5");
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, QPoint(100, rowRect(ids[1]).top() + 18));
    EXPECT_EQ(chosen, (std::vector<Choice>{{"entry 4", PasteMode::paste}, {"entry 2", PasteMode::paste}}));
}

TEST_F(HistoryListTest, KeyboardMovesScrollJustEnoughAndClicksDoNotScroll) {
    const auto ids = addTexts(40);
    openPanel();
    QScrollBar* bar = list().verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);

    for (int i = 0; i < 20; ++i) QTest::keyClick(controller.panel().windowHandle(), Qt::Key_Down);
    settle();
    ASSERT_EQ(model.selectedItem()->id, ids[20]);
    EXPECT_TRUE(fullyVisible(ids[20]));
    // The least movement: the focused row sits at the bottom edge.
    EXPECT_EQ(rowRect(ids[20]).top() + HistoryRowDelegate::rowHeight, list().viewport()->height());

    // A click leaves the scroll position alone.
    const int scrolled = bar->value();
    click(ids[15]);
    EXPECT_EQ(model.selectedItem()->id, ids[15]);
    EXPECT_EQ(bar->value(), scrolled);

    // Going up past the top edge stops below the pinned header.
    QTest::keyClick(controller.panel().windowHandle(), Qt::Key_PageUp);
    settle();
    ASSERT_EQ(model.selectedItem()->id, ids[5]);
    EXPECT_TRUE(fullyVisible(ids[5]));
    EXPECT_EQ(rowRect(ids[5]).top(), HistoryRowDelegate::headerHeight());

    QTest::keyClick(controller.panel().windowHandle(), Qt::Key_Up, Qt::ControlModifier);
    settle();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(HistoryListTest, TheHeaderOfTheTopSectionStaysPinnedUntilTheNextPushesItAway) {
    for (int i = 1; i <= 15; ++i) addText("today " + std::to_string(i), i);
    for (int i = 1; i <= 15; ++i) addAt(textSnapshot("yesterday " + std::to_string(i)), monday - Seconds(86400 + i * 60));
    openPanel();
    EXPECT_FALSE(list().pinnedHeader()) << "at the top the header is a row of its own";

    QScrollBar* bar = list().verticalScrollBar();
    bar->setValue(100);
    auto pinned = list().pinnedHeader();
    ASSERT_TRUE(pinned);
    EXPECT_EQ(pinned->section, 0u);
    EXPECT_EQ(pinned->rect.top(), 0);
    // The row scrolled half under the heading does not show through it: right of the heading's title,
    // where that row's hint lies, the heading is the panel's colour alone.
    const QImage picture = controller.panel().grab().toImage();
    const QPoint origin = list().viewport()->mapTo(&controller.panel(), QPoint(0, 0));
    const QColor window = controller.panel().palette().color(QPalette::Window);
    int differing = 0;
    for (int y = 0; y < HistoryRowDelegate::headerHeight(); ++y) {
        for (int x = 120; x < list().viewport()->width() - 10; ++x) {
            if (picture.pixelColor(origin + QPoint(x, y)).rgb() != window.rgb()) ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << "pixels of the rows beneath show through the pinned heading";

    // Scroll until the "Yesterday" header is 5 pixels below the top: it pushes "Today" up.
    const int yesterdayHeader = *rows().headerRow(1);
    const int headerTop = list().visualRect(rows().index(yesterdayHeader)).top();
    bar->setValue(bar->value() + headerTop - 5);
    pinned = list().pinnedHeader();
    ASSERT_TRUE(pinned);
    EXPECT_EQ(pinned->section, 0u);
    EXPECT_EQ(pinned->rect.top(), 5 - HistoryRowDelegate::headerHeight());

    // A click on the pinned header selects nothing beneath it.
    bar->setValue(bar->value() + 40);
    pinned = list().pinnedHeader();
    ASSERT_TRUE(pinned);
    EXPECT_EQ(pinned->section, 1u);
    const auto before = selectedIDs();
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, QPoint(100, pinned->rect.center().y()));
    settle();
    EXPECT_EQ(selectedIDs(), before);
}

} // namespace
} // namespace ostrel::test
