// Contrast of every text and symbol of the history panel, measured on pictures of the panel drawn in
// the light and the dark appearance: text keeps WCAG AA's 4.5:1 against what lies behind it, symbols
// 3:1.
#include "PreviewFixture.h"

#include "../../ContrastMeasure.h"
#include "PictureRecipe.h"
#include "TemporaryDirectory.h"
#include "panel/HistoryList.h"
#include "panel/HistoryPanel.h"
#include "panel/HistoryPanelController.h"
#include "panel/HistoryRowDelegate.h"
#include "panel/HistoryView.h"
#include "panel/PanelStyle.h"
#include "panel/preview/ElidedLabel.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"
#include "window/Appearance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QPointer>
#include <QToolTip>
#include <QUrl>
#include <QWindow>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace ostrel::test {
namespace {

namespace PT = PasteboardType;

class PanelStyleTest : public ::testing::Test, public PreviewWorld {
protected:
    void SetUp() override {
        original_ = QApplication::palette();
        originalTips_ = QToolTip::palette();
    }
    void TearDown() override {
        if (controller_) controller_->close();
        controller_.reset();
        QApplication::setPalette(original_);
        QToolTip::setPalette(originalTips_);
    }

    // Opens the panel, with the real preview pane, in the palette of one appearance.
    HistoryPanelController& open(const QPalette& palette) {
        if (controller_) controller_->close();
        Appearance::apply(palette);
        controller_ = std::make_unique<HistoryPanelController>(
            model, preferences_, [this] { return accessDenied_; },
            [this](HistoryModel& m, QWidget* parent) { return new PreviewPane(m, services(), parent); });
        controller_->open();
        if (QWindow* window = controller_->panel().windowHandle()) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        settleWithPreview();
        return *controller_;
    }

    // The list draws its rows itself: each row's title, its Ctrl+digit hint and its symbol badge, and
    // the day headings.
    std::vector<Element> listRows(QWidget& panel) {
        std::vector<Element> rows;
        HistoryList& list = *controller_->view().list();
        const QFontMetrics digits(PanelStyle::monospacedDigitsFont(11, QFont::Medium));
        for (std::size_t index = 0; index < model.items().size(); ++index) {
            const ClipItem& item = model.items()[index];
            const auto rect = list.rowRect(item.id);
            if (!rect || !list.viewport()->rect().contains(*rect)) continue;
            const QRect row(list.viewport()->mapTo(&panel, rect->topLeft()), rect->size());
            const std::string name = "row \"" + item.title + "\"";
            // 8 of inset and 8 of padding on each side; the badge is 24 wide, then 10 of spacing; the
            // hint ends at the padding, the title 4 before the hint.
            const int contentRight = row.left() + row.width() - 16;
            const int hint = digits.horizontalAdvance(HistoryRowDelegate::hint(index));
            rows.push_back({name + " title", QRect(row.left() + 50, row.top(), contentRight - hint - 4 - (row.left() + 50), 36),
                            PanelStyle::textContrast});
            if (hint > 0) rows.push_back({name + " hint", QRect(contentRight - hint, row.top(), hint, 36), PanelStyle::textContrast});
            // A symbol, or a colour's swatch, which must stand out from the row as a symbol does.
            if (item.kind == ClipKind::text || item.kind == ClipKind::file || item.kind == ClipKind::color) {
                rows.push_back({name + " badge", QRect(row.left() + 16, row.top() + 6, 24, 24), PanelStyle::symbolContrast});
            }
        }
        return rows;
    }

    void expectLegible(const std::string& scene) {
        QWidget& panel = controller_->panel();
        settleWithPreview();
        // While an entry is edited the list is dimmed and takes no clicks: an inactive control, which
        // keeps no contrast of its own.
        test::expectLegible(panel, scene, model.isEditing() ? std::vector<Element>{} : listRows(panel));
    }

    // How far the badge of the entry `id` stands out from its row, as drawn now.
    double badgeContrast(ClipID id) {
        QWidget& panel = controller_->panel();
        settleWithPreview();
        const auto item = std::find_if(model.items().begin(), model.items().end(), [id](const ClipItem& each) { return each.id == id; });
        if (item == model.items().end()) return 0;
        for (const Element& element : listRows(panel)) {
            if (element.name == "row \"" + item->title + "\" badge") {
                return measure(panel.grab().toImage().convertToFormat(QImage::Format_RGB32), element.rect).ratio;
            }
        }
        ADD_FAILURE() << "no badge for " << id;
        return 0;
    }

    MemorySettingsStore settings_;
    Preferences preferences_{settings_, "/tmp"};
    bool accessDenied_ = false;
    QPalette original_;
    QPalette originalTips_;
    std::unique_ptr<HistoryPanelController> controller_;
};

TEST_F(PanelStyleTest, EveryTextAndSymbolIsLegibleInBothAppearances) {
    TemporaryDirectory files;
    const auto photo = files.path() / "photo.png";
    {
        const Bytes png = makePNG(64, 40);
        std::ofstream(photo, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    const std::string url = "file://" + QUrl::toPercentEncoding(QString::fromStdString(photo.string()), "/").toStdString();
    const std::string missing = "file://" + QUrl::toPercentEncoding(QString::fromStdString((files.path() / "gone.txt").string()), "/").toStdString();
    addText("Dear team, the release is ready for review", 3);
    addFrom(ClipSnapshot{{{rep(PT::fileURL, url)}, {rep(PT::fileURL, missing)}}}, SourceApp{"org.example.Files", "Files"}, 2);
    const ClipID older = addText("a week ago", 60 * 24 * 8);
    pin(older);

    for (const auto& [name, palette] : {std::pair{"light", Appearance::light()}, std::pair{"dark", Appearance::dark()}}) {
        const std::string appearance = name;
        HistoryPanelController& controller = open(palette);
        expectLegible(appearance + ", text entry selected");

        model.moveSelection(1, false);
        expectLegible(appearance + ", two files selected");

        model.moveSelection(1, true);
        expectLegible(appearance + ", summary of two entries");

        model.select(model.items().front().id, false);
        model.deleteSelected();
        expectLegible(appearance + ", undo offered");
        model.undoDelete();

        model.askToClearAll();
        expectLegible(appearance + ", clear-all question");
        model.setConfirmingClearAll(false);

        preferences_.setPaused(true);
        controller.view().update();
        expectLegible(appearance + ", paused banner");
        preferences_.setPaused(false);

        model.setQuery("nothing like this");
        clock.advance(std::chrono::milliseconds(100));
        expectLegible(appearance + ", no results");
        model.setQuery("");
        clock.advance(std::chrono::milliseconds(100));
    }
}

TEST_F(PanelStyleTest, EditingAColourAndTheTooltipsKeepTheirContrastInBothAppearances) {
    QToolTip::setPalette(Appearance::light());
    for (const auto& [name, palette] : {std::pair{"light", Appearance::light()}, std::pair{"dark", Appearance::dark()}}) {
        const std::string appearance = name;
        // The worst case for the swatch: the very colour of a selected row.
        const QColor selection = PanelStyle::selectedContent(palette);
        const ClipID colour = addText(selection.name(QColor::HexRgb).toUpper().toStdString(), 0.1);
        HistoryPanelController& controller = open(palette);
        ASSERT_FALSE(model.items().empty());
        ASSERT_EQ(model.items().front().id, colour);
        ASSERT_EQ(model.items().front().kind, ClipKind::color);
        model.select(colour, false);
        expectLegible(appearance + ", colour entry selected");
        model.startEditing();
        settleWithPreview();
        ASSERT_TRUE(model.isEditing());
        expectLegible(appearance + ", editing a colour");
        EXPECT_GE(badgeContrast(colour), 1.5) << appearance << ": the swatch stays apart from its row in the dimmed list";
        model.cancelEditing();

        // A tooltip, in the appearance's own colours, also where the desktop's theme gave tooltips a
        // palette of their own as the program started (a light one, here).
        auto* copy = controller.panel().findChild<QAbstractButton*>(QStringLiteral("copy"));
        ASSERT_NE(copy, nullptr);
        QToolTip::showText(copy->mapToGlobal(QPoint(4, 4)), copy->toolTip(), copy);
        QPointer<QWidget> tip;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->inherits("QTipLabel") && widget->isVisible()) tip = widget;
            }
            return !tip.isNull();
        }));
        const QImage picture = tip->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const Measure tipMeasure = measure(picture, picture.rect().adjusted(2, 2, -2, -2));
        EXPECT_GE(tipMeasure.ratio, PanelStyle::textContrast) << appearance << " tooltip";
        EXPECT_EQ(tipMeasure.background.lightnessF() > 0.5, palette.color(QPalette::Window).lightnessF() > 0.5)
            << appearance << " tooltip on " << tipMeasure.background.name().toStdString();
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([&] { return tip.isNull() || !tip->isVisible(); }));
        controller.close();
    }
}

TEST(PanelStyleColourTest, LegibleMovesAColourJustFarEnoughAwayFromItsBackground) {
    // WCAG's own reference points.
    EXPECT_NEAR(PanelStyle::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(PanelStyle::contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);

    const QColor lightWindow(0xf4, 0xf4, 0xf6);
    const QColor darkWindow(0x24, 0x24, 0x27);
    for (const QColor& background : {lightWindow, darkWindow, QColor(0x30, 0x7b, 0xf6), QColor(Qt::white)}) {
        for (const QColor& ink : {QColor(255, 59, 48), QColor(255, 149, 0), QColor(0x8e, 0x8e, 0x93), background}) {
            const QColor shown = PanelStyle::legible(ink, background, PanelStyle::textContrast);
            EXPECT_GE(PanelStyle::contrastRatio(shown, background), PanelStyle::textContrast)
                << ink.name().toStdString() << " on " << background.name().toStdString();
        }
    }
    // A colour that already stands out is left alone; one that does not changes no more than needed.
    EXPECT_EQ(PanelStyle::legible(Qt::black, lightWindow, 4.5), QColor(Qt::black));
    const QColor red = PanelStyle::legible(QColor(255, 59, 48), Qt::white, 4.5);
    EXPECT_LT(PanelStyle::contrastRatio(red, Qt::white), 4.8) << "moved farther than it had to";
    // Opacity is blended over the background first.
    EXPECT_EQ(PanelStyle::over(QColor(0, 0, 0, 0), lightWindow), lightWindow);
}

} // namespace
} // namespace ostrel::test
