/*
 * Turns the XML of run and paragraph properties into optional values, and those into Qt text
 * formats. Parsing leaves absent what the XML does not state, as well as sizes and lengths that
 * are unreadable or out of range. The overlaid methods then lay one set over another, and an
 * absent value lets the lower set show through. Defaults are filled in only by the format methods,
 * so formatting comes after the last overlay. Lengths are pixels once parsed, while font sizes are
 * points.
 */
#include "document/DocxProperties.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace ostrel {

namespace {

// Word accepts font sizes up to 1638 points.
constexpr double largestPointSize = 1638;
// No indent or spacing in a sane document comes near 22 inches.
constexpr double largestLength = 31680;

template <typename T>
void take(std::optional<T>& into, const std::optional<T>& over) {
    // An absent value means "not stated", so it must not erase what a lower layer stated; a stated
    // false does replace true.
    if (over) into = over;
}

// Reads the leading number and ignores text after it, so "12pt" gives 12. A missing attribute,
// text without a number, infinity and NaN all give nothing.
std::optional<double> number(const pugi::xml_attribute& attribute) {
    if (!attribute) return std::nullopt;
    const char* text = attribute.value();
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The limit is checked in twips, before the conversion, and applies to both signs: 720 gives 48
// pixels, -720 gives -48, and 40000 counts as unstated.
std::optional<double> length(const pugi::xml_attribute& attribute) {
    const auto twips = number(attribute);
    if (!twips || std::abs(*twips) > largestLength) return std::nullopt;
    return twipsToPixels(*twips);
}

// Keeps "not stated" apart from "off", so that a run can switch off the bold of its style. The
// test for the element has to come first, since onOff takes a missing w:val as on.
std::optional<bool> toggle(const pugi::xml_node& properties, const char* name) {
    const pugi::xml_node property = properties.child(name);
    if (!property) return std::nullopt;
    return onOff(property);
}

std::optional<QColor> colourOf(const pugi::xml_node& property) {
    if (!property) return std::nullopt;
    const std::string_view value = property.attribute("w:val").value();
    // The length check also guarantees the six characters read below.
    if (value.size() != 6) return std::nullopt;  // "auto" and anything else leave the colour alone
    const QColor parsed(QString::fromLatin1("#") + QString::fromLatin1(value.data(), 6));
    // Six characters that are not hexadecimal digits make an invalid QColor, which counts as
    // unstated.
    return parsed.isValid() ? std::optional(parsed) : std::nullopt;
}

std::optional<Qt::Alignment> alignmentOf(const pugi::xml_node& property) {
    if (!property) return std::nullopt;
    const std::string_view value = property.attribute("w:val").value();
    if (value == "center") return Qt::AlignHCenter;
    if (value == "right" || value == "end") return Qt::AlignRight;
    if (value == "both" || value == "distribute" || value == "justify") return Qt::AlignJustify;
    // A stated value that is not listed above still counts as left rather than absent, so "left"
    // or "start" on a paragraph overrides a centred style.
    return Qt::AlignLeft;
}

} // namespace

// Expects a property that exists: an empty node has no w:val either and would come out as on.
// Values such as "0", "false" or unknown words are off.
bool onOff(const pugi::xml_node& property) {
    const pugi::xml_attribute value = property.attribute("w:val");
    if (!value) return true;
    const std::string_view text = value.value();
    return text == "1" || text == "true" || text == "on";
}

RunProperties RunProperties::parse(const pugi::xml_node& properties) {
    RunProperties run;
    if (!properties) return run;
    if (const pugi::xml_node fonts = properties.child("w:rFonts")) {
        // The first non-empty name wins, in the order w:ascii, w:asciiTheme, w:hAnsi. pugixml
        // gives an empty string for a missing attribute, so missing and empty are treated alike.
        if (const char* font = fonts.attribute("w:ascii").value(); *font) {
            run.font = QString::fromUtf8(font);
        } else if (const char* theme = fonts.attribute("w:asciiTheme").value(); *theme) {
            // Only the kind of theme font is kept, as the theme is not known here: "majorHAnsi"
            // gives true, "minorHAnsi" false. RunProperties::format looks up the name.
            run.majorThemeFont = std::string_view(theme).starts_with("major");
        } else if (const char* hAnsi = fonts.attribute("w:hAnsi").value(); *hAnsi) {
            run.font = QString::fromUtf8(hAnsi);
        }
    }
    // w:sz counts half points, so 21 gives 10.5 points. A size out of range stays absent and the
    // inherited one applies.
    if (const auto halfPoints = number(properties.child("w:sz").attribute("w:val"))) {
        if (*halfPoints >= 1 && *halfPoints <= 2 * largestPointSize) run.pointSize = *halfPoints / 2;
    }
    run.bold = toggle(properties, "w:b");
    run.italic = toggle(properties, "w:i");
    run.strikeOut = toggle(properties, "w:strike");
    run.hidden = toggle(properties, "w:vanish");
    if (const pugi::xml_node underline = properties.child("w:u")) {
        run.underline = std::string_view(underline.attribute("w:val").value()) != "none";
    }
    run.colour = colourOf(properties.child("w:color"));
    if (const pugi::xml_node vertical = properties.child("w:vertAlign")) {
        const std::string_view value = vertical.attribute("w:val").value();
        // Other values, such as "baseline", state normal alignment explicitly, which lets a run
        // undo a superscript set by its style.
        run.verticalAlignment = value == "superscript" ? QTextCharFormat::AlignSuperScript
                                : value == "subscript" ? QTextCharFormat::AlignSubScript
                                                       : QTextCharFormat::AlignNormal;
    }
    return run;
}

RunProperties RunProperties::overlaid(const RunProperties& over) const {
    RunProperties result = *this;
    // The font name and the theme choice are replaced as a pair. Taken one by one, a style's
    // "Arial" would survive under a run that asks for the theme font, and format would pick
    // "Arial" because it looks at the name first.
    if (over.font || over.majorThemeFont) {
        result.font = over.font;
        result.majorThemeFont = over.majorThemeFont;
    }
    take(result.pointSize, over.pointSize);
    take(result.bold, over.bold);
    take(result.italic, over.italic);
    take(result.underline, over.underline);
    take(result.strikeOut, over.strikeOut);
    take(result.hidden, over.hidden);
    take(result.colour, over.colour);
    take(result.verticalAlignment, over.verticalAlignment);
    return result;
}

// Weight, italics, underline and strike-out are set even where nothing states them, while family,
// colour and vertical alignment are left unset. The hidden property is not carried into the
// format.
QTextCharFormat RunProperties::format(const ThemeFonts& theme) const {
    QTextCharFormat format;
    QString family = font.value_or(QString());
    if (!font && majorThemeFont) family = *majorThemeFont ? theme.major : theme.minor;
    if (!family.isEmpty()) format.setFontFamilies({family});
    // Word's size when nothing states one is 10 points.
    format.setFontPointSize(pointSize.value_or(10));
    format.setFontWeight(bold.value_or(false) ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic.value_or(false));
    format.setFontUnderline(underline.value_or(false));
    format.setFontStrikeOut(strikeOut.value_or(false));
    if (colour) format.setForeground(*colour);
    if (verticalAlignment) format.setVerticalAlignment(*verticalAlignment);
    return format;
}

// A missing node gives properties that are all absent, so callers may pass the result of child()
// unchecked.
ParagraphProperties ParagraphProperties::parse(const pugi::xml_node& properties) {
    ParagraphProperties paragraph;
    if (!properties) return paragraph;
    if (const char* style = properties.child("w:pStyle").attribute("w:val").value(); *style) {
        paragraph.styleId = QString::fromUtf8(style);
    }
    paragraph.alignment = alignmentOf(properties.child("w:jc"));
    if (const pugi::xml_node spacing = properties.child("w:spacing")) {
        paragraph.spaceBefore = length(spacing.attribute("w:before"));
        paragraph.spaceAfter = length(spacing.attribute("w:after"));
        // Read as a plain number because its unit depends on w:lineRule: twips for "exact" and
        // "atLeast", otherwise 240ths of a line. So 360 is 24 pixels under "exact" but 150 percent
        // without a rule.
        if (const auto line = number(spacing.attribute("w:line")); line && *line > 0 && *line <= largestLength) {
            const std::string_view rule = spacing.attribute("w:lineRule").value();
            if (rule == "exact") {
                paragraph.lineHeight = std::pair{QTextBlockFormat::FixedHeight, twipsToPixels(*line)};
            } else if (rule == "atLeast") {
                paragraph.lineHeight = std::pair{QTextBlockFormat::MinimumHeight, twipsToPixels(*line)};
            } else {
                paragraph.lineHeight = std::pair{QTextBlockFormat::ProportionalHeight, *line / 240.0 * 100.0};
            }
        }
    }
    if (const pugi::xml_node indent = properties.child("w:ind")) {
        // Presence decides between the two names, not readability: where w:left exists but holds
        // no usable length, w:start is not consulted.
        paragraph.indentLeft = length(indent.attribute("w:left") ? indent.attribute("w:left") : indent.attribute("w:start"));
        paragraph.indentRight = length(indent.attribute("w:right") ? indent.attribute("w:right") : indent.attribute("w:end"));
        // A hanging indent wins over w:firstLine and is stored as a negative first line indent:
        // 360 twips become -24 pixels.
        if (const auto hanging = length(indent.attribute("w:hanging"))) {
            paragraph.firstLineIndent = -*hanging;
        } else {
            paragraph.firstLineIndent = length(indent.attribute("w:firstLine"));
        }
    }
    paragraph.pageBreakBefore = toggle(properties, "w:pageBreakBefore");
    // A list number of 0 is kept as stated, so it overrides the list of a style;
    // DocxPieces::findCuts takes 0 or less as no list.
    if (const pugi::xml_node numbering = properties.child("w:numPr")) {
        if (const auto id = number(numbering.child("w:numId").attribute("w:val"))) paragraph.numberingId = int(*id);
        if (const auto level = number(numbering.child("w:ilvl").attribute("w:val"))) {
            paragraph.numberingLevel = std::clamp(int(*level), 0, 8);
        }
    }
    paragraph.mark = RunProperties::parse(properties.child("w:rPr"));
    return paragraph;
}

// The line height is one pair of type and value, so a type never meets a value meant for another
// type. The mark is merged property by property instead of being replaced whole.
ParagraphProperties ParagraphProperties::overlaid(const ParagraphProperties& over) const {
    ParagraphProperties result = *this;
    take(result.styleId, over.styleId);
    take(result.alignment, over.alignment);
    take(result.spaceBefore, over.spaceBefore);
    take(result.spaceAfter, over.spaceAfter);
    take(result.lineHeight, over.lineHeight);
    take(result.indentLeft, over.indentLeft);
    take(result.indentRight, over.indentRight);
    take(result.firstLineIndent, over.firstLineIndent);
    take(result.pageBreakBefore, over.pageBreakBefore);
    take(result.numberingId, over.numberingId);
    take(result.numberingLevel, over.numberingLevel);
    result.mark = mark.overlaid(over.mark);
    return result;
}

QTextBlockFormat ParagraphProperties::format() const {
    QTextBlockFormat format;
    format.setAlignment(alignment.value_or(Qt::AlignLeft));
    // Negative spacing and side indents pass the parser but are cut to zero here, so an indent of
    // -48 pixels gives no margin.
    format.setTopMargin(std::max(0.0, spaceBefore.value_or(0)));
    format.setBottomMargin(std::max(0.0, spaceAfter.value_or(0)));
    // The pair holds type then value, while setLineHeight takes the value first.
    if (lineHeight) format.setLineHeight(lineHeight->second, lineHeight->first);
    format.setLeftMargin(std::max(0.0, indentLeft.value_or(0)));
    format.setRightMargin(std::max(0.0, indentRight.value_or(0)));
    // Not cut to zero, because a negative value is what makes a hanging indent.
    format.setTextIndent(firstLineIndent.value_or(0));
    if (pageBreakBefore.value_or(false)) format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return format;
}

} // namespace ostrel
