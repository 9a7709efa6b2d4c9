#pragma once

#include "base/Bytes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// The parts of a Word document made for a test, written as XML text.
struct WordParts {
    std::string body;                     // what goes inside w:body
    std::optional<std::string> styles;    // the whole styles part
    std::optional<std::string> numbering; // the whole numbering part
    struct Relationship {
        std::string id, type, target;
        bool external = false;
    };
    std::vector<Relationship> relationships;  // of the main part, besides styles and numbering
    std::map<std::string, std::string> files; // further entries of the package, by name
    std::string mainPart = "word/document.xml";
    std::string doctype;                      // put before the document element when not empty
    std::optional<std::string> mainXML;       // the whole main part as it is, in place of one of `body`
};

// The package zipped with our ZIP writer.
Bytes wordPackage(const WordParts& parts);

// <w:p> with one run of `text`, the run's properties `run` and the paragraph's properties `paragraph`
// (the inner XML of w:rPr and w:pPr).
std::string paragraphXML(const std::string& text, const std::string& run = "", const std::string& paragraph = "");

// A w:sectPr with the page size and margins in twentieths of a point.
std::string sectionXML(int width, int height, int top, int left, int bottom, int right);

// A styles part with a default paragraph style and `styles` (w:style elements) after it.
std::string stylesXML(const std::string& styles, const std::string& defaults = "");

// The relationship type for pictures.
inline const std::string imageRelationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// An inline picture of `width` × `height` pixels of 1/96 inch from relationship `id`.
std::string pictureXML(const std::string& id, int width, int height);

} // namespace ostrel::test
