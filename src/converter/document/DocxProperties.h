#pragma once

#include <QColor>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <optional>
#include <utility>

namespace pugi {
class xml_node;
}

namespace ostrel {

// Lengths in Word documents are twentieths of a point (twips); text formats take pixels of 1/96 inch.
inline double twipsToPixels(double twips) { return twips / 15.0; }

// The theme's two fonts, which run properties may name instead of a font.
struct ThemeFonts {
    QString major;  // headings
    QString minor;  // body text
};

// Character properties of a Word run (w:rPr); each absent where the source says nothing, so that
// properties of styles, defaults and the run itself can be laid over each other.
struct RunProperties {
    std::optional<QString> font;
    std::optional<bool> majorThemeFont;  // the font is the theme's (major or minor) one
    std::optional<double> pointSize;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikeOut;
    std::optional<bool> hidden;
    std::optional<QColor> colour;
    std::optional<QTextCharFormat::VerticalAlignment> verticalAlignment;

    static RunProperties parse(const pugi::xml_node& properties);

    // These properties with every property `over` states put in their place.
    RunProperties overlaid(const RunProperties& over) const;

    QTextCharFormat format(const ThemeFonts& theme) const;
};

// Paragraph properties of a Word paragraph (w:pPr), with the run properties of its paragraph mark.
struct ParagraphProperties {
    std::optional<QString> styleId;
    std::optional<Qt::Alignment> alignment;
    std::optional<double> spaceBefore;  // pixels
    std::optional<double> spaceAfter;
    std::optional<std::pair<QTextBlockFormat::LineHeightTypes, double>> lineHeight;
    std::optional<double> indentLeft;
    std::optional<double> indentRight;
    std::optional<double> firstLineIndent;
    std::optional<bool> pageBreakBefore;
    std::optional<int> numberingId;
    std::optional<int> numberingLevel;
    RunProperties mark;

    static ParagraphProperties parse(const pugi::xml_node& properties);

    ParagraphProperties overlaid(const ParagraphProperties& over) const;

    QTextBlockFormat format() const;
};

// A "w:val" of an on/off property: absent, "1", "true" and "on" are on.
bool onOff(const pugi::xml_node& property);

} // namespace ostrel
