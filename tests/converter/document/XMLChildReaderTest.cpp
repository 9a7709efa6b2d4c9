#include "document/XMLChildReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// The children's text, or "absent", read from `xml` in pieces of `pieceSize` bytes.
std::vector<std::string> childrenInPieces(std::string_view xml, const std::vector<std::string>& path,
                                          std::size_t pieceSize) {
    std::size_t at = 0;
    XMLChildReader reader(path, [&] {
        const std::string_view piece = xml.substr(at, pieceSize);
        at += piece.size();
        return piece;
    });
    std::vector<std::string> texts;
    while (const std::optional<XMLChild> child = reader.next()) {
        EXPECT_TRUE(child->text.starts_with("<" + std::string(child->name))) << child->text;
        texts.emplace_back(child->text);
    }
    if (reader.broken()) return {"absent"};
    return texts;
}

// The children's text, or "absent", which must be the same whole and however the text is cut.
std::vector<std::string> children(std::string_view xml, const std::vector<std::string>& path = {"d", "b"}) {
    const std::vector<std::string> whole = childrenInPieces(xml, path, xml.size() + 1);
    for (const std::size_t pieceSize : {1, 2, 3, 5, 8}) {
        EXPECT_EQ(childrenInPieces(xml, path, pieceSize), whole) << xml << " in pieces of " << pieceSize;
    }
    return whole;
}

using Texts = std::vector<std::string>;

TEST(XMLChildReaderTest, FindsTheElementsOfThePathsEndWholeAndInOrder) {
    EXPECT_EQ(children("<d><b><p>one</p> text <t/><p a=\"x\"><r><t>two</t></r></p></b></d>"),
              (Texts{"<p>one</p>", "<t/>", "<p a=\"x\"><r><t>two</t></r></p>"}));
    EXPECT_EQ(children("<d><b/></d>"), Texts{});
    // The first element of each name, and only children of the one before.
    EXPECT_EQ(children("<d><x><b><p/></b></x><b><q/></b><b><r/></b></d>"), Texts{"<q/>"});
    EXPECT_EQ(children("<d><b><p/></b></d>", {"d"}), Texts{"<b><p/></b>"});
}

TEST(XMLChildReaderTest, PassesOverWhatIsNoElement) {
    const std::vector<std::pair<const char*, std::string>> cases{
        {"declaration and processing instruction", "<?xml version=\"1.0\"?><d><?pi <b> ?><b><p/></b></d>"},
        {"document type with an internal subset",
         "<!DOCTYPE d [<!ENTITY e \"<b>\"><!ELEMENT d ANY>]><d><b><p/></b></d>"},
        {"comments", "<!-- <d><b> --><d><b><!-- </b> --><p/></b></d>"},
        {"CDATA", "<d><b><p/><![CDATA[</b><x>]]></b></d>"},
        {"attribute values with > and />", "<d a='>'><b c=\"/>\"><p d=\"</b>\"/></b></d>"},
    };
    for (const auto& [name, xml] : cases) {
        const Texts found = children(xml);
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_TRUE(found[0].starts_with("<p")) << name << ": " << found[0];
    }
}

TEST(XMLChildReaderTest, TextThatDoesNotNestOrEndOrLacksThePathIsAbsent) {
    for (const char* xml : {
             "<d><b><p></b></p></d>",       // an end tag closes another element
             "<d><b><p/></b>",               // not closed at the end
             "<d><b><p/></b></d></x>",       // an end tag with nothing open
             "<d><b><p a=\"x></b></d>",      // a tag that does not end
             "<d><b><!-- <p/></b></d>",      // a comment that does not end
             "<d><b><![CDATA[</b></d>",      // nor a CDATA section
             "<d><x><p/></x></d>",           // no b
             "<e><b><p/></b></e>",           // no d
             "<d></d><d><b><p/></b></d>",    // the first d has no b
         }) {
        EXPECT_EQ(children(xml), Texts{"absent"}) << xml;
    }
}

} // namespace
} // namespace ostrel
