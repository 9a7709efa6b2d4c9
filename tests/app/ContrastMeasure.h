#pragma once

// Contrast measured on pictures of windows as they are drawn: every text keeps WCAG AA's 4.5:1
// against what lies behind it, every symbol and control edge 3:1.
#include "panel/PanelStyle.h"
#include "panel/preview/ElidedLabel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ostrel::test {

struct Measure {
    double ratio = 21;
    QColor background;
    QColor ink;
};

// The colour that covers most of `region` is taken as the background; the ink is the pixel that stands
// out from it the most (the core of a glyph or a symbol's stroke).
inline Measure measure(const QImage& image, const QRect& region) {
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

// A picture drawn in one colour on transparency: a symbol, as opposed to thumbnails and application
// icons, which are content.
inline bool isSymbol(const QPixmap& pixmap) {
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
    QRect rect;       // in the root's coordinates
    double required;  // the least contrast it must keep
};

inline std::string describe(const QWidget* widget) {
    std::ostringstream out;
    out << widget->metaObject()->className() << " \"" << widget->objectName().toStdString() << "\"";
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->text().isEmpty()) {
        out << " \"" << label->text().left(30).toStdString() << "\"";
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty()) {
        out << " \"" << button->text().toStdString() << "\"";
    }
    return out.str();
}

// The texts, symbols and check boxes `root` shows now, with the contrast each needs.
inline std::vector<Element> elements(QWidget& root) {
    std::vector<Element> found;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&root) || !widget->isEnabled() || widget->size().isEmpty()) continue;
        const QRect rect(widget->mapTo(&root, QPoint(0, 0)), widget->size());
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            if (!label->text().isEmpty()) {
                found.push_back({describe(widget), rect, PanelStyle::textContrast});
            } else if (!label->pixmap().isNull() && isSymbol(label->pixmap())) {
                found.push_back({describe(widget), rect, PanelStyle::symbolContrast});
            }
        } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            // The box itself, whose edge must stand out from the row, checked or not.
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            found.push_back({describe(widget) + (box->isChecked() ? " checked" : " unchecked"),
                             indicator.translated(rect.topLeft()).adjusted(-2, -2, 2, 2), PanelStyle::symbolContrast});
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
        } else if (auto* picker = qobject_cast<QComboBox*>(widget)) {
            found.push_back({describe(widget) + " \"" + picker->currentText().toStdString() + "\"", rect.adjusted(3, 3, -3, -3),
                             PanelStyle::textContrast});
        } else if (qobject_cast<preview::ElidedLabel*>(widget) != nullptr) {
            found.push_back({describe(widget), rect, PanelStyle::textContrast});
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
            found.push_back({describe(widget), QRect(text->viewport()->mapTo(&root, QPoint(0, 0)), text->viewport()->size()),
                             PanelStyle::textContrast});
        }
    }
    return found;
}

// Each of `measured` that falls short of its contrast on `picture`, described for a failure message.
inline std::vector<std::string> shortfalls(const QImage& picture, const std::vector<Element>& measured, const std::string& scene) {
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
    return failures;
}

// Measures every element `root` shows now on a picture of it, and fails the test for each shortfall.
inline void expectLegible(QWidget& root, const std::string& scene, std::vector<Element> more = {}) {
    const QImage picture = root.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<Element> measured = elements(root);
    for (Element& element : more) measured.push_back(std::move(element));
    EXPECT_GT(measured.size(), 5u) << scene << ": too few elements found to measure";
    for (const std::string& failure : shortfalls(picture, measured, scene)) ADD_FAILURE() << failure;
}

} // namespace ostrel::test
