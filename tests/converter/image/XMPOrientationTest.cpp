#include "image/XMPOrientation.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

// An XMP packet around one rdf:Description whose opening tag holds `attributes` and whose body is
// `body` (written as XML writers write it: an empty element closes itself).
std::string packet(const std::string& attributes, const std::string& body = {}) {
    const std::string description = body.empty() ? attributes + "/>" : attributes + ">" + body + "</rdf:Description>";
    return R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">)"
           R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" )" +
           description + R"(</rdf:RDF></x:xmpmeta><?xpacket end="w"?>)";
}

std::string upright(const std::string& xmp) {
    const Bytes result = uprightXMP(toBytes(xmp));
    return std::string(result.begin(), result.end());
}

const std::string tiff = R"(xmlns:tiff="http://ns.adobe.com/tiff/1.0/")";

TEST(XMPOrientationTest, EveryTIFFOrientationBecomesUprightWhateverItsForm) {
    struct Case {
        const char* name;
        std::string xmp;
        std::string expected;
    };
    const Case cases[] = {
        {"attribute", packet(tiff + R"( tiff:Orientation="6")"), packet(tiff + R"( tiff:Orientation="1")")},
        {"element", packet(tiff, "<tiff:Orientation>8</tiff:Orientation>"),
         packet(tiff, "<tiff:Orientation>1</tiff:Orientation>")},
        {"another prefix for the TIFF namespace",
         packet(R"(xmlns:t="http://ns.adobe.com/tiff/1.0/" t:Orientation="3")"),
         packet(R"(xmlns:t="http://ns.adobe.com/tiff/1.0/" t:Orientation="1")")},
        {"bound further out", R"(<x:xmpmeta xmlns:x="adobe:ns:meta/" )" + tiff + R"(><d tiff:Orientation="5"/></x:xmpmeta>)",
         R"(<x:xmpmeta xmlns:x="adobe:ns:meta/" )" + tiff + R"(><d tiff:Orientation="1"/></x:xmpmeta>)"},
    };
    for (const Case& c : cases) EXPECT_EQ(upright(c.xmp), c.expected) << c.name;
}

TEST(XMPOrientationTest, EverythingElseComesBackAsItWas) {
    const std::string cases[] = {
        // An orientation of another namespace, and the prefix "tiff" bound to another namespace.
        packet(R"(xmlns:my="http://example.com/ns/" my:Orientation="6")"),
        packet(R"(xmlns:tiff="http://example.com/not-tiff/" tiff:Orientation="6")"),
        packet(tiff + R"( tiff:Make="Camera")"),
        // Not well-formed: nobody reads it, so nothing is changed.
        R"(<x:xmpmeta xmlns:tiff="http://ns.adobe.com/tiff/1.0/"><d tiff:Orientation="6">)",
        "",
    };
    for (const std::string& xmp : cases) EXPECT_EQ(upright(xmp), xmp);
}

} // namespace
} // namespace ostrel
