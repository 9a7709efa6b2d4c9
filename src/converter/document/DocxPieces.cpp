#include "document/DocxPieces.h"

#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>

namespace ostrel {

namespace {

// A length in twentieths of a point, in points.
std::optional<double> points(const pugi::xml_attribute& attribute) {
    if (!attribute) return std::nullopt;
    char* end = nullptr;
    const double twips = std::strtod(attribute.value(), &end);
    if (end == attribute.value() || !std::isfinite(twips)) return std::nullopt;
    return twips / 20.0;
}

PageLayout::Declared declaredLayout(const pugi::xml_node& section) {
    const pugi::xml_node size = section.child("w:pgSz");
    const pugi::xml_node margins = section.child("w:pgMar");
    return {points(size.attribute("w:w")),     points(size.attribute("w:h")),
            points(margins.attribute("w:top")), points(margins.attribute("w:left")),
            points(margins.attribute("w:bottom")), points(margins.attribute("w:right"))};
}

} // namespace

DocxPieces::DocxPieces(const std::filesystem::path& file, std::size_t pieceLines, std::stop_token stop)
    : package_(DocxPackage::open(file)),
      // Runs of white space are text in Word documents ("<w:t xml:space="preserve"> </w:t>"); a
      // document type declaration is passed over and its entities never expanded. The part is read
      // in place, without a copy.
      main_(package_.takeMainPart()),
      pictures_(std::make_shared<DocumentPictures>(DocumentLimits::pictureBytes)),
      pieceLines_(pieceLines),
      stop_(std::move(stop)) {
    if (!xml_.load_buffer_inplace(main_.data(), main_.size(), pugi::parse_default | pugi::parse_ws_pcdata)) {
        throw ConversionError::unreadableDocument();
    }
    body_ = xml_.child("w:document").child("w:body");
    if (!body_) throw ConversionError::unreadableDocument();
    styles_ = DocxStyles::parse(package_.relatedOfType("/styles"), package_.relatedOfType("/numbering"),
                                package_.relatedOfType("/theme"));
    layout_ = PageLayout::from(declaredLayout(body_.child("w:sectPr")));
    first_ = std::make_unique<BoundedTextDocument>(pictures_);
    reader_.emplace(*first_, package_, styles_, layout_.textWidth() * 96.0 / 72.0);
    next_ = body_.first_child();
    findCuts();
}

void DocxPieces::findCuts() {
    // The numbered lists each element of the body shows, and the last element that shows each.
    std::vector<std::vector<std::pair<int, int>>> numbered;
    std::map<std::pair<int, int>, std::size_t> lastShown;
    for (pugi::xml_node element = body_.first_child(); element; element = element.next_sibling()) {
        auto& lists = numbered.emplace_back();
        const auto note = [&](const pugi::xml_node& paragraph) {
            const ParagraphProperties properties =
                styles_.paragraph(ParagraphProperties::parse(paragraph.child("w:pPr")));
            if (!properties.numberingId || *properties.numberingId <= 0) return;
            const std::pair list{*properties.numberingId, properties.numberingLevel.value_or(0)};
            const auto style = styles_.listStyle(list.first, list.second);
            if (!style || *style > QTextListFormat::ListDecimal) return;  // bullets start again unseen
            lists.push_back(list);
            lastShown[list] = numbered.size() - 1;
        };
        // The element and everything within it, depth first.
        for (pugi::xml_node node = element; node;) {
            if (std::string_view(node.name()) == "w:p") note(node);
            if (node.first_child()) {
                node = node.first_child();
                continue;
            }
            while (node != element && !node.next_sibling()) node = node.parent();
            node = node == element ? pugi::xml_node() : node.next_sibling();
        }
    }
    // A piece starts at a paragraph of the body when no numbered list shown before it is shown again.
    cutBefore_.resize(numbered.size());
    std::size_t runsTo = 0;
    for (std::size_t i = 0; i < numbered.size(); ++i) {
        cutBefore_[i] = i > 0 && runsTo < i;
        for (const auto& list : numbered[i]) runsTo = std::max(runsTo, lastShown[list]);
    }
    std::size_t i = 0;
    for (pugi::xml_node element = body_.first_child(); element; element = element.next_sibling(), ++i) {
        if (std::string_view(element.name()) != "w:p") cutBefore_[i] = false;
    }
}

std::unique_ptr<QTextDocument> DocxPieces::next() {
    if (!next_ && !first_) return nullptr;
    std::unique_ptr<BoundedTextDocument> piece =
        first_ ? std::move(first_) : std::make_unique<BoundedTextDocument>(pictures_);
    reader_->begin(*piece, stop_);
    const int start = reader_->lines();
    for (; next_; next_ = next_.next_sibling(), ++index_) {
        if (static_cast<std::size_t>(reader_->lines() - start) >= pieceLines_ && cutBefore_[index_]) break;
        reader_->element(next_);
    }
    reader_->end();
    return piece;
}

} // namespace ostrel
