#include "document/DocxReader.h"

#include "document/DocxBodyReader.h"
#include "document/DocxPackage.h"
#include "document/DocxStyles.h"
#include "vocabulary/ConversionError.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>

namespace ostrel::DocxReader {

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

Document read(const std::filesystem::path& file, std::stop_token stop) {
    const DocxPackage package = DocxPackage::open(file);
    pugi::xml_document xml;
    // Runs of white space are text in Word documents ("<w:t xml:space="preserve"> </w:t>"); a
    // document type declaration is passed over and its entities never expanded.
    const std::string& main = package.mainPart();
    if (!xml.load_buffer(main.data(), main.size(), pugi::parse_default | pugi::parse_ws_pcdata)) {
        throw ConversionError::unreadableDocument();
    }
    const pugi::xml_node body = xml.child("w:document").child("w:body");
    if (!body) throw ConversionError::unreadableDocument();

    const DocxStyles styles = DocxStyles::parse(package.relatedOfType("/styles"), package.relatedOfType("/numbering"),
                                                package.relatedOfType("/theme"));
    const PageLayout layout = PageLayout::from(declaredLayout(body.child("w:sectPr")));
    auto text = std::make_unique<BoundedTextDocument>();
    DocxBodyReader(*text, package, styles, layout.textWidth() * 96.0 / 72.0).read(body, stop);
    return Document{std::move(text), layout};
}

} // namespace ostrel::DocxReader
