/*
 * Builds a Word package from styled text: each XML part is made as a pugixml tree, serialised to a
 * string and added to a zip archive. The runs pass through ParagraphBuilder, which splits them
 * into paragraphs at line breaks while the text between breaks keeps its style. Page size and
 * margins are fixed, and text without a size of its own relies on the defaults in the styles part.
 * Part names recur in the archive, the content types and the relationships, and have to agree
 * there.
 */
#include "document/DocxWriter.h"

#include "document/WordNamespaces.h"
#include "document/XMLCharacters.h"
#include "document/ZipWriter.h"
#include "text/UTF8.h"
#include "vocabulary/ConversionError.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace ostrel::DocxWriter {

namespace {

// A4 in twentieths of a point, with margins of one inch.
constexpr int pageWidth = 11906;
constexpr int pageHeight = 16838;
constexpr int margin = 1440;

// Raw output puts no line breaks or indentation between elements. pugixml adds a declaration of
// its own only to a document without one, so the one from withDeclaration is not doubled.
std::string serialised(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

pugi::xml_document withDeclaration() {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "yes";
    return document;
}

// The buffer holds six digits and the closing zero; red 255, green 128, blue 0 gives "FF8000".
std::string hexColour(const TextColour& colour) {
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", colour.red, colour.green, colour.blue);
    return text;
}

// pugixml copies the string, so a temporary may be passed.
void setValue(pugi::xml_node node, const char* name, const std::string& value) {
    node.append_child(name).append_attribute("w:val") = value.c_str();
}

// The run properties in the order the schema gives them: fonts, bold, italic, colour, size, underline.
void addRunProperties(pugi::xml_node run, const TextStyle& style) {
    pugi::xml_node properties = run.append_child("w:rPr");
    const std::string family = xmlLegalText(style.fontFamily);
    if (!family.empty()) {
        pugi::xml_node fonts = properties.append_child("w:rFonts");
        // Word chooses among these fonts by the script of each character, so all four name the
        // same family; with w:ascii alone, other scripts could fall back to another font.
        for (const char* script : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"}) {
            fonts.append_attribute(script) = family.c_str();
        }
    }
    if (style.bold) properties.append_child("w:b");
    if (style.italic) properties.append_child("w:i");
    if (style.colour) setValue(properties, "w:color", hexColour(*style.colour));
    // Without a usable size nothing is written and the 12 points of the styles part apply.
    // Otherwise 10.5 points become 21, 0.1 is raised to 2 (one point) and 5000 is lowered to 3276
    // (1638 points).
    if (std::isfinite(style.pointSize) && style.pointSize > 0) {
        // Half points, within what Word accepts.
        const long halfPoints = std::clamp(std::lround(style.pointSize * 2), 2L, 3276L);
        setValue(properties, "w:sz", std::to_string(halfPoints));
        setValue(properties, "w:szCs", std::to_string(halfPoints));
    }
    if (style.underline) setValue(properties, "w:u", "single");
}

// Writes the runs into paragraphs: a line feed (or a carriage return, alone or before a line feed)
// ends a paragraph, a tab becomes a tab element, and characters XML cannot hold are left out.
class ParagraphBuilder {
public:
    // Opens a paragraph at once, so that empty text still gives a body with one paragraph.
    explicit ParagraphBuilder(pugi::xml_node body) : body_(body) { paragraph_ = body_.append_child("w:p"); }

    void add(const StyledText::Run& run) {
        // Forces a new w:r for the new style but keeps paragraph_, so runs without a break between
        // them share a paragraph.
        run_ = {};
        style_ = &run.style;
        bool afterReturn = false;
        for (const char32_t c : wellFormedCodePoints(run.text)) {
            // Within a run, "a\r\nb" gives two paragraphs, not three: the return ends the first
            // and the line feed after it is skipped.
            const bool lineFeedAfterReturn = afterReturn && c == U'\n';
            afterReturn = c == U'\r';
            if (lineFeedAfterReturn) continue;
            if (c == U'\n' || c == U'\r') {
                // The text gathered so far has to be written before paragraph_ changes, or it
                // would land in the next paragraph. A break at the very end of the text leaves an
                // empty last paragraph.
                flushText();
                paragraph_ = body_.append_child("w:p");
                run_ = {};
            } else if (c == U'\t') {
                // Writes the text before the tab first, to keep the order of the characters.
                flushText();
                currentRun().append_child("w:tab");
            } else if (isXMLCharacter(c)) {
                appendUTF8(text_, c);
            }
        }
        // Leaves no text behind for the next call, which would give it another style.
        flushText();
    }

private:
    // Creates the w:r on first need, so a run that is empty or holds only line breaks leaves no
    // empty element. The properties are added right away because w:rPr has to come before the
    // text.
    pugi::xml_node currentRun() {
        if (!run_) {
            run_ = paragraph_.append_child("w:r");
            if (*style_) addRunProperties(run_, **style_);
        }
        return run_;
    }

    void flushText() {
        if (text_.empty()) return;
        pugi::xml_node t = currentRun().append_child("w:t");
        // Without this attribute Word drops spaces at the start and end of the text, and words of
        // neighbouring runs would join.
        t.append_attribute("xml:space") = "preserve";
        t.text().set(text_.c_str());
        text_.clear();
    }

    pugi::xml_node body_;
    pugi::xml_node paragraph_;
    pugi::xml_node run_;
    // Points into the run given to add and is used only during that call.
    const std::optional<TextStyle>* style_ = nullptr;
    std::string text_;
};

std::string contentTypesXML() {
    pugi::xml_document document = withDeclaration();
    pugi::xml_node types = document.append_child("Types");
    types.append_attribute("xmlns") = WordNamespaces::contentTypes;
    const auto addDefault = [&](const char* extension, const char* type) {
        pugi::xml_node entry = types.append_child("Default");
        entry.append_attribute("Extension") = extension;
        entry.append_attribute("ContentType") = type;
    };
    const auto addOverride = [&](const char* part, const char* type) {
        pugi::xml_node entry = types.append_child("Override");
        entry.append_attribute("PartName") = part;
        entry.append_attribute("ContentType") = type;
    };
    // The defaults apply by file extension and cover the relationship parts; the two overrides
    // name parts that need a more exact type than plain XML. Override names start at the package
    // root with a slash, unlike the names given to the zip writer.
    addDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
    addDefault("xml", "application/xml");
    addOverride("/word/document.xml",
                "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    addOverride("/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
    return serialised(document);
}

// Holds a single relationship, so the fixed id cannot clash. The target is relative to the folder
// of the part it belongs to: "word/document.xml" from the package root, but "styles.xml" from the
// main part inside word.
std::string relationshipsXML(const char* type, const char* target) {
    pugi::xml_document document = withDeclaration();
    pugi::xml_node relationships = document.append_child("Relationships");
    relationships.append_attribute("xmlns") = WordNamespaces::packageRelationships;
    pugi::xml_node relationship = relationships.append_child("Relationship");
    relationship.append_attribute("Id") = "rId1";
    relationship.append_attribute("Type") = type;
    relationship.append_attribute("Target") = target;
    return serialised(document);
}

// Paragraphs without space around them and single line spacing; text without a size of its own is
// 12 points.
std::string stylesXML() {
    pugi::xml_document document = withDeclaration();
    pugi::xml_node styles = document.append_child("w:styles");
    styles.append_attribute("xmlns:w") = WordNamespaces::main;
    pugi::xml_node defaults = styles.append_child("w:docDefaults");
    pugi::xml_node runProperties = defaults.append_child("w:rPrDefault").append_child("w:rPr");
    // In half points, so 24 is 12 points; w:line below counts 240ths of a line, so 240 is single
    // spacing.
    setValue(runProperties, "w:sz", "24");
    setValue(runProperties, "w:szCs", "24");
    pugi::xml_node spacing = defaults.append_child("w:pPrDefault").append_child("w:pPr").append_child("w:spacing");
    spacing.append_attribute("w:before") = "0";
    spacing.append_attribute("w:after") = "0";
    spacing.append_attribute("w:line") = "240";
    spacing.append_attribute("w:lineRule") = "auto";
    pugi::xml_node normal = styles.append_child("w:style");
    normal.append_attribute("w:type") = "paragraph";
    // The paragraphs written by ParagraphBuilder name no style, so they take this default one.
    normal.append_attribute("w:default") = "1";
    normal.append_attribute("w:styleId") = "Normal";
    setValue(normal, "w:name", "Normal");
    return serialised(document);
}

} // namespace

std::string documentXML(const StyledText& text) {
    pugi::xml_document document = withDeclaration();
    pugi::xml_node root = document.append_child("w:document");
    root.append_attribute("xmlns:w") = WordNamespaces::main;
    root.append_attribute("xmlns:r") = WordNamespaces::relationships;
    pugi::xml_node body = root.append_child("w:body");
    ParagraphBuilder paragraphs(body);
    for (const StyledText::Run& run : text.runs) paragraphs.add(run);

    // The section properties of the body have to be its last child, so they are appended after the
    // last run is written.
    pugi::xml_node section = body.append_child("w:sectPr");
    pugi::xml_node size = section.append_child("w:pgSz");
    size.append_attribute("w:w") = pageWidth;
    size.append_attribute("w:h") = pageHeight;
    pugi::xml_node margins = section.append_child("w:pgMar");
    for (const char* side : {"w:top", "w:right", "w:bottom", "w:left"}) margins.append_attribute(side) = margin;
    margins.append_attribute("w:header") = 708;
    margins.append_attribute("w:footer") = 708;
    margins.append_attribute("w:gutter") = 0;
    return serialised(document);
}

Bytes write(const StyledText& text) {
    try {
        ZipWriter package;
        package.add("[Content_Types].xml", contentTypesXML());
        package.add("_rels/.rels", relationshipsXML(WordNamespaces::officeDocument, "word/document.xml"));
        package.add("word/document.xml", documentXML(text));
        package.add("word/_rels/document.xml.rels", relationshipsXML(WordNamespaces::styles, "styles.xml"));
        package.add("word/styles.xml", stylesXML());
        // Finishing the archive happens inside the try as well, so a standard exception from it
        // reaches the caller as the same ConversionError as one from building a part.
        return package.finish();
    } catch (const std::exception&) {
        throw ConversionError::encodingFailed("Word");
    }
}

} // namespace ostrel::DocxWriter
