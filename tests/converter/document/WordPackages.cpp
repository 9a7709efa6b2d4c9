/*
 * Builds small Word documents in memory from pieces of XML. The functions that return XML make
 * paragraphs, sections, pictures and styles, which a test joins into the fields of WordParts;
 * wordPackage then wraps them, adds the content types and relationships that tie the parts
 * together, and zips it all. Text is pasted in as it is throughout, so callers must escape
 * characters such as & and < themselves, and can also write broken XML on purpose.
 */
#include "WordPackages.h"

#include "document/ZipWriter.h"

namespace ostrel::test {

namespace {

const char* const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Declared once on the document element, so that fragments placed in the body can use these
// prefixes without declaring them.
const char* const mainNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

std::string relationship(const std::string& id, const std::string& type, const std::string& target, bool external) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"" +
           (external ? " TargetMode=\"External\"" : "") + "/>";
}

} // namespace

Bytes wordPackage(const WordParts& parts) {
    ZipWriter zip;
    // Types go by extension, and only the main part is named by itself, since its path can vary. A
    // file with an extension other than rels, xml or png gets no type here.
    zip.add("[Content_Types].xml",
            std::string(declaration) +
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                "<Override PartName=\"/" + parts.mainPart +
                "\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                "</Types>");
    const std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // The package's own relationships lead a reader to the main part; the target is relative to
    // the root of the package.
    zip.add("_rels/.rels", std::string(declaration) + rels +
                               relationship("rId1",
                                            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                            "officeDocument",
                                            parts.mainPart, false) +
                               "</Relationships>");
    std::string mainRelationships = std::string(declaration) + rels;
    // The folder keeps its slash: "word/document.xml" gives "word/". For a main part at the root,
    // rfind returns npos, adding 1 wraps it to 0, and the folder is empty.
    const std::string folder = parts.mainPart.substr(0, parts.mainPart.rfind('/') + 1);
    if (parts.styles) {
        // Targets are relative to the main part's folder, so "styles.xml" here matches the entry
        // added with the folder in front.
        mainRelationships += relationship(
            "rIdStyles", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles", "styles.xml", false);
        zip.add(folder + "styles.xml", *parts.styles);
    }
    if (parts.numbering) {
        mainRelationships += relationship("rIdNumbering",
                                          "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering",
                                          "numbering.xml", false);
        zip.add(folder + "numbering.xml", *parts.numbering);
    }
    // Ids have to be unique within the part, so a test that gives styles or numbering should not
    // use rIdStyles or rIdNumbering again.
    for (const auto& r : parts.relationships) mainRelationships += relationship(r.id, r.type, r.target, r.external);
    mainRelationships += "</Relationships>";
    const std::string name = parts.mainPart.substr(folder.size());
    // Relationships of a part live in a _rels folder beside it: "word/document.xml" has
    // "word/_rels/document.xml.rels".
    zip.add(folder + "_rels/" + name + ".rels", mainRelationships);
    // When mainXML is set, body and doctype are ignored, and the text must bring its own
    // declaration and namespaces.
    zip.add(parts.mainPart, parts.mainXML ? *parts.mainXML
                                          : std::string(declaration) + parts.doctype + "<w:document " +
                                                mainNamespaces + "><w:body>" + parts.body + "</w:body></w:document>");
    // These names count from the root of the package, so a picture for the default main part needs
    // "word/" in front.
    for (const auto& [entry, content] : parts.files) zip.add(entry, content);
    return zip.finish();
}

std::string paragraphXML(const std::string& text, const std::string& run, const std::string& paragraph) {
    std::string xml = "<w:p>";
    // Properties have to come first in their element, and are left out altogether when empty.
    if (!paragraph.empty()) xml += "<w:pPr>" + paragraph + "</w:pPr>";
    xml += "<w:r>";
    if (!run.empty()) xml += "<w:rPr>" + run + "</w:rPr>";
    // Without xml:space, spaces at the ends of the text could be dropped.
    xml += "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
    return xml;
}

// A margin of 1440 is 72 points, one inch. For the last section of a document this goes at the end
// of the body.
std::string sectionXML(int width, int height, int top, int left, int bottom, int right) {
    return "<w:sectPr><w:pgSz w:w=\"" + std::to_string(width) + "\" w:h=\"" + std::to_string(height) +
           "\"/><w:pgMar w:top=\"" + std::to_string(top) + "\" w:left=\"" + std::to_string(left) + "\" w:bottom=\"" +
           std::to_string(bottom) + "\" w:right=\"" + std::to_string(right) +
           "\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>";
}

std::string stylesXML(const std::string& styles, const std::string& defaults) {
    // The defaults go before the styles, as the schema orders them. The id Normal is taken, so
    // `styles` should not define it again.
    return std::string(declaration) +
           "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + defaults +
           "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>" +
           styles + "</w:styles>";
}

std::string pictureXML(const std::string& id, int width, int height) {
    // Extents are in English Metric Units, 914400 to the inch, so a pixel of 1/96 inch is 9525 and
    // 100 pixels are 952500. The product is an int, which with 32 bits holds up to 225457 pixels.
    const std::string cx = std::to_string(width * 9525);
    const std::string cy = std::to_string(height * 9525);
    // This is a run, so it has to be placed inside a w:p.
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + cx + "\" cy=\"" + cy +
           "\"/><wp:docPr id=\"1\" name=\"Picture\"/><a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:blipFill><a:blip r:embed=\"" +
           id + "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

} // namespace ostrel::test
