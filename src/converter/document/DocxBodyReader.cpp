#include "document/DocxBodyReader.h"

#include "document/Document.h"
#include "document/DocxBorders.h"
#include "document/PassedPicture.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <pugixml.hpp>

#include <QBuffer>
#include <QImageReader>
#include <QTextList>
#include <QTextTable>
#include <QTextTableCellFormat>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace ostrel {

namespace {

// English Metric Units in a pixel of 1/96 inch.
constexpr double emuPerPixel = 9525;
// Pictures are decoded at up to twice the size they are shown at.
constexpr double pictureDetail = 2;

std::string_view nameOf(const pugi::xml_node& node) { return node.name(); }

std::optional<double> positive(const pugi::xml_attribute& attribute) {
    char* end = nullptr;
    const double value = std::strtod(attribute.value(), &end);
    if (end == attribute.value() || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

int count(const pugi::xml_attribute& attribute, int fallback) {
    char* end = nullptr;
    const long value = std::strtol(attribute.value(), &end, 10);
    if (end == attribute.value()) return fallback;
    return static_cast<int>(std::clamp(value, 0L, long{DocumentLimits::tableColumns}));
}

// The text of a w:t element: line breaks in it are spaces, and characters the text document uses
// for its own structure (block and frame marks, object replacement) are left out.
QString runText(const pugi::xml_node& node) {
    QString text = QString::fromUtf8(node.child_value());
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator) c = u' ';
    }
    text.removeIf([](QChar c) { return c == QChar::ObjectReplacementCharacter || (c >= u'\xFDD0' && c <= u'\xFDEF'); });
    return text;
}

} // namespace

DocxBodyReader::DocxBodyReader(const DocxPackage& package, const DocxStyles& styles, double textWidth)
    : package_(package), styles_(styles), textWidth_(textWidth) {}

void DocxBodyReader::begin(BoundedTextDocument& document, std::stop_token stop) {
    stop_ = std::move(stop);
    // Every call begins a new document. Nothing of the one before is kept: the lists and the cursor
    // belonged to it, and it may be gone, its address already reused by this one.
    document_ = &document;
    cursor_ = QTextCursor(&document);
    freshBlock_ = true;
    blockHasContent_ = false;
    lists_.clear();
    inDocument_.clear();
    // Within one edit the cursor does not lay out the paragraph it writes into after every run,
    // which made a paragraph of many runs take time that grew with the square of their number.
    document_->setUndoRedoEnabled(false);
    cursor_.beginEditBlock();
}

void DocxBodyReader::end() { cursor_.endEditBlock(); }

void DocxBodyReader::countLine() {
    if (++lines_ > DocumentLimits::lines) throw ConversionError::unreadableDocument();
}

void DocxBodyReader::blocks(const pugi::xml_node& container, int depth, bool itself) {
    if (depth > DocumentLimits::depth) throw ConversionError::unreadableDocument();
    for (pugi::xml_node child = itself ? container : container.first_child(); child;
         child = itself ? pugi::xml_node() : child.next_sibling()) {
        const std::string_view name = nameOf(child);
        if (name == "w:p") {
            paragraph(child, depth);
        } else if (name == "w:tbl") {
            table(child, depth + 1);
        } else if (name == "w:sdt") {
            blocks(child.child("w:sdtContent"), depth + 1);
        } else if (name == "w:customXml" || name == "w:ins" || name == "w:moveTo") {
            blocks(child, depth + 1);
        }
    }
}

void DocxBodyReader::startBlock(QTextBlockFormat format, const QTextCharFormat& mark) {
    countLine();
    if (breakBeforeNext_) {
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        breakBeforeNext_ = false;
    }
    if (freshBlock_) {
        cursor_.setBlockFormat(format);
        cursor_.setBlockCharFormat(mark);
        freshBlock_ = false;
    } else {
        cursor_.insertBlock(format, mark);
    }
    blockHasContent_ = false;
}

void DocxBodyReader::paragraph(const pugi::xml_node& node, int depth) {
    throwIfCancelled(stop_);
    const pugi::xml_node ownProperties = node.child("w:pPr");
    const ParagraphProperties properties = styles_.paragraph(ParagraphProperties::parse(ownProperties));
    startBlock(properties.format(), properties.mark.format(styles_.themeFonts()));
    joinList(properties);
    inlineContent(node, properties, depth);
    // A section that ends here and does not continue on the same page.
    if (const pugi::xml_node section = ownProperties.child("w:sectPr")) {
        breakBeforeNext_ = std::string_view(section.child("w:type").attribute("w:val").value()) != "continuous";
    }
}

void DocxBodyReader::joinList(const ParagraphProperties& paragraph) {
    if (!paragraph.numberingId || *paragraph.numberingId <= 0) return;
    const int level = paragraph.numberingLevel.value_or(0);
    const auto style = styles_.listStyle(*paragraph.numberingId, level);
    if (!style) return;
    // The list indents its items; the paragraph's own indent would count twice.
    QTextBlockFormat format = cursor_.blockFormat();
    format.setLeftMargin(0);
    format.setTextIndent(0);
    cursor_.setBlockFormat(format);
    const std::pair key{*paragraph.numberingId, level};
    if (const auto found = lists_.find(key); found != lists_.end()) {
        found->second->add(cursor_.block());
        return;
    }
    QTextListFormat list;
    list.setStyle(*style);
    list.setIndent(level + 1);
    lists_[key] = cursor_.createList(list);
}

void DocxBodyReader::inlineContent(const pugi::xml_node& parent, const ParagraphProperties& paragraph, int depth) {
    if (depth > DocumentLimits::depth) throw ConversionError::unreadableDocument();
    for (const pugi::xml_node& child : parent.children()) {
        const std::string_view name = nameOf(child);
        if (name == "w:r") {
            run(child, paragraph);
        } else if (name == "w:hyperlink" || name == "w:ins" || name == "w:moveTo" || name == "w:smartTag" ||
                   name == "w:fldSimple" || name == "w:customXml" || name == "w:dir" || name == "w:bdo") {
            inlineContent(child, paragraph, depth + 1);
        } else if (name == "w:sdt") {
            inlineContent(child.child("w:sdtContent"), paragraph, depth + 1);
        }
    }
}

void DocxBodyReader::lineBreak() {
    countLine();
    cursor_.insertText(QString(QChar::LineSeparator));
    blockHasContent_ = true;
}

void DocxBodyReader::pageBreak() {
    QTextBlockFormat format = cursor_.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (!blockHasContent_) {
        // Nothing of the paragraph came yet: the whole paragraph starts the new page.
        cursor_.setBlockFormat(format);
        return;
    }
    // The rest of the paragraph goes on the next page, outside any list.
    format.clearProperty(QTextFormat::ObjectIndex);
    format.setTextIndent(0);
    startBlock(format, cursor_.blockCharFormat());
}

void DocxBodyReader::run(const pugi::xml_node& node, const ParagraphProperties& paragraph) {
    const pugi::xml_node ownProperties = node.child("w:rPr");
    std::optional<QString> characterStyle;
    if (const char* style = ownProperties.child("w:rStyle").attribute("w:val").value(); *style) {
        characterStyle = QString::fromUtf8(style);
    }
    const RunProperties properties = styles_.run(paragraph, characterStyle, RunProperties::parse(ownProperties));
    if (properties.hidden.value_or(false)) return;
    const QTextCharFormat format = properties.format(styles_.themeFonts());

    QString text;
    const auto flush = [&] {
        if (text.isEmpty()) return;
        cursor_.insertText(text, format);
        blockHasContent_ = true;
        text.clear();
    };
    for (const pugi::xml_node& child : node.children()) {
        const std::string_view name = nameOf(child);
        if (name == "w:t") {
            text += runText(child);
        } else if (name == "w:tab" || name == "w:ptab") {
            text += u'\t';
        } else if (name == "w:noBreakHyphen") {
            text += QChar(0x2011);
        } else if (name == "w:softHyphen") {
            text += QChar(0x00AD);
        } else if (name == "w:br" || name == "w:cr") {
            flush();
            if (std::string_view(child.attribute("w:type").value()) == "page") {
                pageBreak();
            } else {
                lineBreak();
            }
        } else if (name == "w:drawing") {
            flush();
            picture(child);
        }
    }
    flush();
}

void DocxBodyReader::picture(const pugi::xml_node& drawing) {
    const pugi::xml_node frame = drawing.first_child();  // wp:inline or wp:anchor
    const pugi::xml_node blip =
        frame.find_node([](const pugi::xml_node& node) { return nameOf(node) == "a:blip"; });
    const std::optional<std::string> bytes = package_.related(blip.attribute("r:embed").value());
    if (!bytes) return;

    QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    const QSize natural = reader.size();
    if (!natural.isValid() || natural.isEmpty()) return;
    // The size it is shown at, in pixels of 1/96 inch; its natural size when the file does not say.
    const pugi::xml_node extent = frame.child("wp:extent");
    const auto cx = positive(extent.attribute("cx"));
    const auto cy = positive(extent.attribute("cy"));
    const QSizeF shown = cx && cy ? QSizeF(*cx / emuPerPixel, *cy / emuPerPixel) : QSizeF(natural);
    QSize decoded = natural;
    const QSize detailed = (shown * pictureDetail).toSize();
    if (detailed.width() >= 1 && detailed.height() >= 1 && detailed.width() < natural.width() &&
        detailed.height() < natural.height()) {
        decoded = detailed;
        reader.setScaledSize(decoded);
    }
    // A picture shown again at the same detail is the image decoded the first time: it is counted
    // once and the PDF holds it once.
    const std::string part = blip.attribute("r:embed").value();
    auto [known, added] = pictureNames_.try_emplace({part, decoded.width(), decoded.height()});
    if (added) {
        // A JPEG shown whole goes into a PDF as it is, neither decoded nor encoded again.
        std::optional<PassedPicture> passed;
        if (decoded == natural && reader.format() == "jpeg" &&
            reader.transformation() == QImageIOHandler::TransformationNone) {
            passed = PassedPicture::of(*bytes);
        }
        const std::int64_t cost = passed ? static_cast<std::int64_t>(passed->jpeg.size())
                                         : std::int64_t{decoded.width()} * decoded.height() * 4;
        if (!document_->reservePictureBytes(cost)) throw ConversionError::unreadableDocument();
        // A picture passed on is still read, at an eighth of its size, so that a damaged one is left
        // out as any other that does not decode.
        if (passed) reader.setScaledSize((QSizeF(natural) / 8).toSize().expandedTo(QSize(1, 1)));
        const QImage image = reader.read();
        if (image.isNull()) {
            pictureNames_.erase(known);
            return;
        }
        known->second = {QUrl(QStringLiteral("docx-picture:%1").arg(++pictures_)),
                         passed ? document_->pictures().passOn(std::move(*passed)) : image};
    }
    const QUrl& name = known->second.name;
    if (inDocument_.insert(name).second) {
        document_->addResource(QTextDocument::ImageResource, name, known->second.image);
    }
    QTextImageFormat format;
    format.setName(name.toString());
    format.setWidth(shown.width());
    format.setHeight(shown.height());
    cursor_.insertImage(format);
    blockHasContent_ = true;
}

void DocxBodyReader::table(const pugi::xml_node& node, int depth) {
    if (depth > DocumentLimits::depth || tables_ >= DocumentLimits::tableDepth) {
        throw ConversionError::unreadableDocument();
    }
    std::vector<double> grid;
    for (const pugi::xml_node& column : node.child("w:tblGrid").children("w:gridCol")) {
        grid.push_back(positive(column.attribute("w:w")).value_or(0));
    }
    std::vector<pugi::xml_node> rows;
    int columns = static_cast<int>(grid.size());
    for (const pugi::xml_node& row : node.children("w:tr")) {
        int used = count(row.child("w:trPr").child("w:gridBefore").attribute("w:val"), 0);
        for (const pugi::xml_node& cell : row.children("w:tc")) {
            used += std::max(1, count(cell.child("w:tcPr").child("w:gridSpan").attribute("w:val"), 1));
        }
        columns = std::max(columns, used);
        rows.push_back(row);
    }
    const int rowCount = static_cast<int>(rows.size());
    if (rowCount == 0 || columns == 0) return;
    if (columns > DocumentLimits::tableColumns || std::int64_t{rowCount} * columns > DocumentLimits::tableCells) {
        throw ConversionError::unreadableDocument();
    }
    for (int i = 0; i < rowCount; ++i) countLine();

    // Cells draw the borders the document declares for them, and no others: a table border would
    // draw a grid of every cell's edges.
    QTextTableFormat format;
    format.setBorderCollapse(true);
    format.setBorder(0);
    format.setCellSpacing(0);
    format.setCellPadding(4);
    const pugi::xml_node tableProperties = node.child("w:tblPr");
    std::optional<QString> tableStyle;
    if (const char* style = tableProperties.child("w:tblStyle").attribute("w:val").value(); *style) {
        tableStyle = QString::fromUtf8(style);
    }
    const DocxBorders borders =
        styles_.tableBorders(tableStyle).overlaid(DocxBorders::parse(tableProperties.child("w:tblBorders")));
    double gridWidth = 0;
    for (double width : grid) gridWidth += width;
    if (grid.size() == static_cast<std::size_t>(columns) && gridWidth > 0) {
        // The columns keep their proportions; the table is never wider than the text area.
        QList<QTextLength> widths;
        for (double width : grid) widths.append(QTextLength(QTextLength::PercentageLength, 100.0 * width / gridWidth));
        format.setColumnWidthConstraints(widths);
        const double share = textWidth_ > 0 ? std::min(100.0, 100.0 * twipsToPixels(gridWidth) / textWidth_) : 100.0;
        format.setWidth(QTextLength(QTextLength::PercentageLength, share));
    }
    if (!freshBlock_) {
        // The table goes after the paragraph before it: into a block of its own, which is no item of
        // that paragraph's list (it would be numbered under the table) and takes none of its formats.
        countLine();
        cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    QTextTable* table = cursor_.insertTable(rowCount, columns, format);

    // Cells are merged once all are filled; a cell merged down a column extends the merge that began
    // above it in that column.
    struct Merge {
        int row, column, rows, columns;
        pugi::xml_node properties;  // of the cell the merge begins with
    };
    std::vector<Merge> merges;
    std::vector<int> openMerge(static_cast<std::size_t>(columns), -1);  // index into merges, by column
    for (int r = 0; r < rowCount; ++r) {
        const pugi::xml_node& row = rows[static_cast<std::size_t>(r)];
        int column = count(row.child("w:trPr").child("w:gridBefore").attribute("w:val"), 0);
        for (const pugi::xml_node& cell : row.children("w:tc")) {
            if (column >= columns) break;
            const pugi::xml_node properties = cell.child("w:tcPr");
            const int span = std::clamp(count(properties.child("w:gridSpan").attribute("w:val"), 1), 1, columns - column);
            const pugi::xml_node verticalMerge = properties.child("w:vMerge");
            const bool continues =
                verticalMerge && std::string_view(verticalMerge.attribute("w:val").value()) != "restart";
            int& open = openMerge[static_cast<std::size_t>(column)];
            if (continues && open >= 0) {
                Merge& merge = merges[static_cast<std::size_t>(open)];
                merge.rows = r - merge.row + 1;
            } else {
                merges.push_back({r, column, 1, span, properties});
                open = verticalMerge ? static_cast<int>(merges.size()) - 1 : -1;
                cursor_ = table->cellAt(r, column).firstCursorPosition();
                freshBlock_ = true;
                ++tables_;
                blocks(cell, depth + 1);
                --tables_;
            }
            column += span;
        }
    }
    for (const Merge& merge : merges) {
        QTextTableCell cell = table->cellAt(merge.row, merge.column);
        QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
        setCellBorders(cellFormat, {merge.row, merge.column, merge.rows, merge.columns, rowCount, columns}, borders,
                       DocxBorders::parse(merge.properties.child("w:tcBorders")));
        cell.setFormat(cellFormat);
        if (merge.rows > 1 || merge.columns > 1) table->mergeCells(merge.row, merge.column, merge.rows, merge.columns);
    }
    cursor_ = table->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    freshBlock_ = true;
}

} // namespace ostrel
