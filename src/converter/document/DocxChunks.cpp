#include "document/DocxChunks.h"

#include "document/XMLInUTF8.h"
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

// The tree of the element `child`, parsed into `tree`.
pugi::xml_node parse(const XMLChild& child, pugi::xml_document& tree) {
    // Runs of white space are text in Word documents ("<w:t xml:space="preserve"> </w:t>").
    if (!tree.load_buffer(child.text.data(), child.text.size(), pugi::parse_default | pugi::parse_ws_pcdata)) {
        throw ConversionError::unreadableDocument();
    }
    return tree.first_child();
}

} // namespace

DocxChunks::DocxChunks(const std::filesystem::path& file, std::size_t chunkLines, std::stop_token stop)
    : package_(DocxPackage::open(file)),
      pictures_(std::make_shared<DocumentPictures>(DocumentLimits::pictureBytes)),
      chunkLines_(chunkLines),
      stop_(std::move(stop)) {
    styles_ = DocxStyles::parse(package_.relatedOfType("/styles"), package_.relatedOfType("/numbering"),
                                package_.relatedOfType("/theme"));
    findCuts();
    reader_.emplace(package_, styles_, layout_.textWidth() * 96.0 / 72.0);
}

XMLChildReader DocxChunks::body() const {
    auto bytes = std::make_shared<ZipEntryStream>(package_.mainPart());
    auto text = std::make_shared<XMLInUTF8>([bytes] { return bytes->next(); });
    return XMLChildReader({"w:document", "w:body"}, [text] { return text->next(); });
}

void DocxChunks::findCuts() {
    // The numbered lists each element of the body shows, and the last element that shows each; and
    // the page of the document's last section, in the body's first w:sectPr. Every element is parsed
    // once here, so that a damaged one fails the document before any of it is typeset.
    std::vector<std::vector<std::pair<int, int>>> numbered;
    std::vector<bool> isParagraph;
    std::map<std::pair<int, int>, std::size_t> lastShown;
    bool section = false;
    pugi::xml_document tree;
    XMLChildReader elements = body();
    while (const std::optional<XMLChild> child = elements.next()) {
        throwIfCancelled(stop_);
        isParagraph.push_back(child->name == "w:p");
        const pugi::xml_node element = parse(*child, tree);
        if (!section && std::string_view(element.name()) == "w:sectPr") {
            layout_ = PageLayout::from(declaredLayout(element));
            section = true;
        }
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
    if (elements.broken()) throw ConversionError::unreadableDocument();
    if (!section) layout_ = PageLayout::from(declaredLayout(pugi::xml_node()));
    // A chunk starts at a paragraph of the body when no numbered list shown before it is shown again.
    cutBefore_.resize(numbered.size());
    std::size_t runsTo = 0;
    for (std::size_t i = 0; i < numbered.size(); ++i) {
        cutBefore_[i] = i > 0 && runsTo < i && isParagraph[i];
        for (const auto& list : numbered[i]) runsTo = std::max(runsTo, lastShown[list]);
    }
}

std::unique_ptr<QTextDocument> DocxChunks::next() {
    if (begun_ && next_ >= cutBefore_.size()) return nullptr;
    begun_ = true;
    if (!body_) body_.emplace(body());
    auto chunk = std::make_unique<BoundedTextDocument>(pictures_);
    reader_->begin(*chunk, stop_);
    const int start = reader_->lines();
    pugi::xml_document tree;
    for (; next_ < cutBefore_.size(); ++next_) {
        if (static_cast<std::size_t>(reader_->lines() - start) >= chunkLines_ && cutBefore_[next_]) break;
        // The same bytes as when the body was checked, unless the file changed in between.
        const std::optional<XMLChild> child = body_->next();
        if (!child) throw ConversionError::unreadableDocument();
        reader_->element(parse(*child, tree));
    }
    reader_->end();
    return chunk;
}

} // namespace ostrel
