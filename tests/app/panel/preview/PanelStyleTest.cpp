// Contrast of every text and symbol of the history panel, measured on pictures of the panel drawn in
// the light and the dark appearance: text keeps WCAG AA's 4.5:1 against what lies behind it, symbols
// 3:1.
#include "PreviewFixture.h"

#include "Appearance.h"
#include "PictureRecipe.h"
#include "TemporaryDirectory.h"
#include "panel/HistoryPanel.h"
#include "panel/HistoryList.h"
#include "panel/HistoryPanelController.h"
#include "panel/HistoryRowDelegate.h"
#include "panel/HistoryView.h"
#include "panel/PanelStyle.h"
#include "panel/preview/ElidedLabel.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace ostrel::test {
namespace {

namespace PT = PasteboardType;

struct Measure {
    double ratio = 21;
    QColor background;
    QColor ink;
};

// The colour that covers most of `region` is taken as the background; the ink is the pixel that stands
// out from it the most (the core of a glyph or a symbol's stroke).
Measure measure(const QImage& image, const QRect& region) {
    std::map<QRgb, int> counts;
    const QRect inside = region.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000u];
    }
    if (counts.empty()) return {};
    const auto background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
    Measure result{1, QColor::fromRgb(background->first), QColor::fromRgb(background->first)};
    for (const auto& [rgb, count] : counts) {
        const double ratio = PanelStyle::contrastRatio(QColor::fromRgb(rgb), result.background);
        if (ratio > result.ratio) result = {ratio, result.background, QColor::fromRgb(rgb)};
    }
    return result;
}

// A picture drawn in one colour on transparency: the panel's symbols, as opposed to thumbnails and
// application icons, which are content.
bool isSymbol(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    bool transparent = false;
    std::optional<QRgb> ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0) {
                transparent = true;
            } else if (qAlpha(pixel) == 255) {
                if (ink && *ink != (pixel | 0xff000000u)) return false;
                ink = pixel | 0xff000000u;
            }
        }
    }
    return transparent && ink;
}

struct Element {
    std::string name;
    QRect rect;       // in the panel's coordinates
    double required;  // the least contrast it must keep
};

std::string describe(const QWidget* widget) {
    std::ostringstream out;
    out << widget->metaObject()->className() << " \"" << widget->objectName().toStdString() << "\"";
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->text().isEmpty()) {
        out << " \"" << label->text().left(30).toStdString() << "\"";
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty()) {
        out << " \"" << button->text().toStdString() << "\"";
    }
    return out.str();
}

// The texts and symbols the panel shows now, with the contrast each needs.
std::vector<Element> elements(QWidget& panel) {
    std::vector<Element> found;
    for (QWidget* widget : panel.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&panel) || !widget->isEnabled() || widget->size().isEmpty()) continue;
        const QRect rect(widget->mapTo(&panel, QPoint(0, 0)), widget->size());
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            if (!label->text().isEmpty()) {
                found.push_back({describe(widget), rect, PanelStyle::textContrast});
            } else if (!label->pixmap().isNull() && isSymbol(label->pixmap())) {
                found.push_back({describe(widget), rect, PanelStyle::symbolContrast});
            }
        } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // Inside the button's frame, whose edge is no text.
            const QRect face = rect.adjusted(3, 3, -3, -3);
            if (!button->text().isEmpty()) {
                found.push_back({describe(widget), face, PanelStyle::textContrast});
            } else if (!button->icon().isNull()) {
                found.push_back({describe(widget), face, PanelStyle::symbolContrast});
            }
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            if (!field->text().isEmpty() || !field->placeholderText().isEmpty()) {
                found.push_back({describe(widget), rect, PanelStyle::textContrast});
            }
        } else if (qobject_cast<preview::ElidedLabel*>(widget) != nullptr) {
            found.push_back({describe(widget), rect, PanelStyle::textContrast});
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
            found.push_back({describe(widget), QRect(text->viewport()->mapTo(&panel, QPoint(0, 0)), text->viewport()->size()),
                             PanelStyle::textContrast});
        }
    }
    return found;
}

class PanelStyleTest : public ::testing::Test, public PreviewWorld {
protected:
    void SetUp() override { original_ = QApplication::palette(); }
    void TearDown() override {
        if (controller_) controller_->close();
        controller_.reset();
        QApplication::setPalette(original_);
    }

    // Opens the panel, with the real preview pane, in the palette of one appearance.
    HistoryPanelController& open(const QPalette& palette) {
        if (controller_) controller_->close();
        QApplication::setPalette(palette);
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

    // Every element of the panel, as drawn now, that falls short of its contrast; and how many were measured.
    std::pair<std::vector<std::string>, std::size_t> shortfalls(const std::string& scene) {
        QWidget& panel = controller_->panel();
        settleWithPreview();
        const QImage picture = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::vector<Element> measured = elements(panel);
        for (Element& row : listRows(panel)) measured.push_back(std::move(row));
        std::vector<std::string> failures;
        for (const Element& element : measured) {
            const Measure m = measure(picture, element.rect);
            if (m.ratio + 1e-9 < element.required) {
                std::ostringstream out;
                out << scene << ": " << element.name << " " << m.ratio << ":1 (" << m.ink.name().toStdString() << " on "
                    << m.background.name().toStdString() << "), needs " << element.required;
                failures.push_back(out.str());
            }
        }
        return {failures, measured.size()};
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
            if (item.kind == ClipKind::text || item.kind == ClipKind::file) {
                rows.push_back({name + " badge", QRect(row.left() + 16, row.top() + 6, 24, 24), PanelStyle::symbolContrast});
            }
        }
        return rows;
    }

    void expectLegible(const std::string& scene) {
        const auto [failures, count] = shortfalls(scene);
        EXPECT_GT(count, 5u) << scene << ": too few elements found to measure";
        for (const std::string& failure : failures) ADD_FAILURE() << failure;
    }

    MemorySettingsStore settings_;
    Preferences preferences_{settings_, "/tmp"};
    bool accessDenied_ = false;
    QPalette original_;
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
