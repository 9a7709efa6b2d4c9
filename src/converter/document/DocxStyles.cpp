/*
 * Reads the styles, numbering and theme parts into maps once, then answers questions about
 * paragraphs, runs, lists and table borders from them. Properties are resolved at each call by
 * walking the chain of base styles and laying each style over its ancestors. A run is resolved
 * from the paragraph that paragraph() returned, since that result carries the style name in
 * effect.
 */
#include "document/DocxStyles.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <string_view>

namespace ostrel {

namespace {

// Styles based on styles based on … further than this are taken as a loop.
constexpr int deepestStyleChain = 32;

// False for an absent part as well as for XML that does not parse. Loading discards the document's
// former tree, so parse can use one document for the three parts in turn.
bool load(pugi::xml_document& document, const std::optional<std::string>& xml) {
    return xml && document.load_buffer(xml->data(), xml->size(), pugi::parse_default);
}

// A number too large for long comes back from strtol as its largest or smallest value, so the
// range check rejects it too.
std::optional<int> integer(const pugi::xml_attribute& attribute) {
    if (!attribute) return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(attribute.value(), &end, 10);
    if (end == attribute.value() || value < -1'000'000 || value > 1'000'000) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<QTextListFormat::Style> listStyleOf(std::string_view format, int level) {
    if (format == "none") return std::nullopt;
    if (format == "bullet") {
        return level == 0 ? QTextListFormat::ListDisc : level == 1 ? QTextListFormat::ListCircle
                                                                   : QTextListFormat::ListSquare;
    }
    if (format == "lowerLetter") return QTextListFormat::ListLowerAlpha;
    if (format == "upperLetter") return QTextListFormat::ListUpperAlpha;
    if (format == "lowerRoman") return QTextListFormat::ListLowerRoman;
    if (format == "upperRoman") return QTextListFormat::ListUpperRoman;
    // Formats without a case of their own, and levels that state none, are numbered in decimals.
    return QTextListFormat::ListDecimal;
}

} // namespace

DocxStyles DocxStyles::parse(const std::optional<std::string>& stylesXML,
                             const std::optional<std::string>& numberingXML,
                             const std::optional<std::string>& themeXML) {
    DocxStyles styles;
    pugi::xml_document document;
    if (load(document, stylesXML)) {
        const pugi::xml_node root = document.child("w:styles");
        const pugi::xml_node defaults = root.child("w:docDefaults");
        styles.defaults_ = ParagraphProperties::parse(defaults.child("w:pPrDefault").child("w:pPr"));
        // Replaces the mark just parsed from w:pPr: in the defaults, as in a style, the mark
        // stands for the run properties of the text.
        styles.defaults_.mark = RunProperties::parse(defaults.child("w:rPrDefault").child("w:rPr"));
        for (pugi::xml_node node : root.children("w:style")) {
            const QString id = QString::fromUtf8(node.attribute("w:styleId").value());
            if (id.isEmpty()) continue;
            Style style;
            style.paragraph = ParagraphProperties::parse(node.child("w:pPr"));
            // Styles are linked through w:basedOn alone, so a style name inside a style's own
            // paragraph properties is dropped.
            style.paragraph.styleId.reset();
            style.paragraph.mark = RunProperties::parse(node.child("w:rPr"));
            style.tableBorders = DocxBorders::parse(node.child("w:tblPr").child("w:tblBorders"));
            if (const char* base = node.child("w:basedOn").attribute("w:val").value(); *base) {
                style.basedOn = QString::fromUtf8(base);
            }
            const std::string_view type = node.attribute("w:type").value();
            const std::string_view isDefault = node.attribute("w:default").value();
            if (isDefault == "1" || isDefault == "true" || isDefault == "on") {
                if (type == "paragraph") styles.defaultParagraphStyle_ = id;
                if (type == "table") styles.defaultTableStyle_ = id;
            }
            // emplace keeps the first of several styles with the same id, whereas the list maps
            // below keep the last definition.
            styles.styles_.emplace(id, std::move(style));
        }
    }
    if (load(document, numberingXML)) {
        const pugi::xml_node root = document.child("w:numbering");
        for (pugi::xml_node abstract : root.children("w:abstractNum")) {
            const auto id = integer(abstract.attribute("w:abstractNumId"));
            if (!id) continue;
            for (pugi::xml_node level : abstract.children("w:lvl")) {
                const auto index = integer(level.attribute("w:ilvl"));
                if (!index) continue;
                // A level with format "none" is stored with an absent style, so listStyle gives
                // the same answer for it as for an undefined level.
                styles.levels_[{*id, *index}] = listStyleOf(level.child("w:numFmt").attribute("w:val").value(), *index);
            }
        }
        for (pugi::xml_node list : root.children("w:num")) {
            const auto id = integer(list.attribute("w:numId"));
            const auto abstract = integer(list.child("w:abstractNumId").attribute("w:val"));
            if (id && abstract) styles.abstractOfList_[*id] = *abstract;
        }
    }
    if (load(document, themeXML)) {
        const pugi::xml_node fonts =
            document.child("a:theme").child("a:themeElements").child("a:fontScheme");
        styles.theme_.major = QString::fromUtf8(fonts.child("a:majorFont").child("a:latin").attribute("typeface").value());
        styles.theme_.minor = QString::fromUtf8(fonts.child("a:minorFont").child("a:latin").attribute("typeface").value());
    }
    return styles;
}

// Goes up to the root style first and lays each style over the result on the way back, so the
// nearest style wins. If A is bold and based on B, which is italic and not bold, the result is
// bold and italic. An unknown id adds nothing; a style based on itself stops at once, and a longer
// loop ends when the depth passes the limit.
template <typename Part>
Part DocxStyles::resolved(const QString& id, Part Style::*part, int depth) const {
    const auto found = styles_.find(id);
    if (found == styles_.end() || depth > deepestStyleChain) return {};
    const Style& style = found->second;
    if (!style.basedOn || *style.basedOn == id) return style.*part;
    return resolved(*style.basedOn, part, depth + 1).overlaid(style.*part);
}

DocxBorders DocxStyles::tableBorders(const std::optional<QString>& styleId) const {
    const std::optional<QString> id = styleId ? styleId : defaultTableStyle_;
    return id ? resolved(*id, &Style::tableBorders) : DocxBorders{};
}

ParagraphProperties DocxStyles::paragraph(const ParagraphProperties& own) const {
    // The default style stands in only when no style is named. A name the document does not define
    // gets the document defaults alone.
    const std::optional<QString> styleId = own.styleId ? own.styleId : defaultParagraphStyle_;
    ParagraphProperties properties = defaults_;
    if (styleId) properties = properties.overlaid(resolved(*styleId, &Style::paragraph));
    properties = properties.overlaid(own);
    // Records the style in effect, which may be the default one that `own` does not name; run()
    // needs it to find the style's run properties.
    properties.styleId = styleId;
    return properties;
}

RunProperties DocxStyles::run(const ParagraphProperties& paragraph, const std::optional<QString>& characterStyle,
                              const RunProperties& own) const {
    // The paragraph's resolved mark holds the defaults and the paragraph style's run properties; the
    // paragraph mark's own properties apply to the mark alone.
    RunProperties properties = defaults_.mark;
    if (paragraph.styleId) properties = properties.overlaid(resolved(*paragraph.styleId, &Style::paragraph).mark);
    // Character styles share the map with paragraph styles, so their run properties are also found
    // in the mark. Laid later, they win over the paragraph style.
    if (characterStyle) properties = properties.overlaid(resolved(*characterStyle, &Style::paragraph).mark);
    return properties.overlaid(own);
}

// Takes two steps, as lists refer to shared definitions: if list 5 uses definition 2, its level 0
// is found under (2, 0).
std::optional<QTextListFormat::Style> DocxStyles::listStyle(int numberingId, int level) const {
    const auto abstract = abstractOfList_.find(numberingId);
    if (abstract == abstractOfList_.end()) return std::nullopt;
    const auto found = levels_.find({abstract->second, level});
    if (found == levels_.end()) return std::nullopt;
    return found->second;
}

} // namespace ostrel
