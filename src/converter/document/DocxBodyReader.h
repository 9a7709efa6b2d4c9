#pragma once

#include "document/DocxPackage.h"
#include "document/DocxStyles.h"

#include <QImage>
#include <QTextCursor>
#include <QUrl>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <stop_token>
#include <utility>

namespace pugi {
class xml_node;
}

class QTextList;

namespace ostrel {

class BoundedTextDocument;

// Writes the body of a Word document into a text document: paragraphs with their alignment,
// spacing and indents, runs with their fonts, sizes, weight, slant, underline and colour, line and
// page breaks, numbered and bulleted lists, simple tables and inline pictures.
class DocxBodyReader {
public:
    // `textWidth`: the width of the page's text area in pixels of 1/96 inch, for tables' widths.
    DocxBodyReader(const DocxPackage& package, const DocxStyles& styles, double textWidth);

    // Reads a body element by element into a document and then into further ones, each going on from
    // where the one before ended (a list goes on as a new list): begin, elements, end, and again for
    // the next document. Each document takes its elements in one edit, so nothing is laid out while
    // they are written, and keeps no steps to undo. `element` throws
    // ConversionError::unreadableDocument when the body passes the limits of DocumentLimits, and
    // CancellationError when `stop` is requested (it is looked at before each paragraph).
    void begin(BoundedTextDocument& document, std::stop_token stop);
    void element(const pugi::xml_node& node) { blocks(node, 0, true); }
    void end();

    // The paragraphs, line breaks and table rows read so far.
    int lines() const { return lines_; }

private:
    // The block elements within `container`, or `container` itself when `itself`.
    void blocks(const pugi::xml_node& container, int depth, bool itself = false);
    void paragraph(const pugi::xml_node& node, int depth);
    void inlineContent(const pugi::xml_node& parent, const ParagraphProperties& paragraph, int depth);
    void run(const pugi::xml_node& node, const ParagraphProperties& paragraph);
    void table(const pugi::xml_node& node, int depth);
    void picture(const pugi::xml_node& drawing);

    // Starts the next paragraph: the empty block the cursor stands in, or a new one.
    void startBlock(QTextBlockFormat format, const QTextCharFormat& mark);
    void pageBreak();
    void lineBreak();
    void joinList(const ParagraphProperties& paragraph);
    void countLine();

    BoundedTextDocument* document_ = nullptr;  // the one begun last
    const DocxPackage& package_;
    const DocxStyles& styles_;
    double textWidth_;
    QTextCursor cursor_;
    bool freshBlock_ = true;      // the cursor stands in an empty block no paragraph has taken yet
    bool blockHasContent_ = false;
    bool breakBeforeNext_ = false;  // a section ended: the next paragraph starts a page
    int lines_ = 0;
    int pictures_ = 0;
    // The pictures decoded so far under their resource names, by relationship and decoded size, and
    // the names the current document holds.
    struct Picture {
        QUrl name;
        QImage image;
    };
    std::map<std::tuple<std::string, int, int>, Picture> pictureNames_;
    std::set<QUrl> inDocument_;
    int tables_ = 0;  // the tables the cursor stands in
    std::map<std::pair<int, int>, QTextList*> lists_;
    std::stop_token stop_;
};

} // namespace ostrel
