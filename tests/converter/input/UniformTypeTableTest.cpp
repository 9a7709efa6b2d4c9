/*
 * Checks the standard table of uniform types: which types conform to which, and which type an
 * extension or a MIME type leads to. One case goes through the whole table for rules that each
 * entry must keep, and another builds a tiny table of its own to show that a loop among parents
 * does no harm. The other cases read one shared table and never change it.
 */
#include "input/UniformTypeTable.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Bound before main begins, so standard() has to work during static initialisation.
const UniformTypeTable& table = UniformTypeTable::standard();

TEST(UniformTypeTableTest, ConformanceFollowsParentsTransitively) {
    struct Row {
        std::string_view type, parent;
        bool conforms;
    };
    // Conformance runs one way, from a type up to its ancestors, and includes the type itself. An
    // unknown type therefore conforms to itself and to nothing else, not even to public.data.
    const std::vector<Row> rows{
        {"public.png", "public.png", true},
        {"public.png", "public.image", true},
        {"public.png", "public.data", true},
        {"public.png", "public.item", true},
        {"public.png", "public.content", true},
        {"public.heic", "public.image", true},
        {"public.svg-image", "public.image", true},
        {"public.image", "public.svg-image", false},
        {"com.adobe.pdf", "public.image", false},
        {"com.apple.quicktime-movie", "public.movie", true},
        {"com.apple.m4v-video", "public.mpeg-4", true},
        {"public.mpeg-2-video", "public.movie", true},
        {"com.apple.m4a-audio", "public.audio", true},
        {"com.apple.m4a-audio", "public.movie", false},
        {"public.mp3", "public.audiovisual-content", true},
        {"org.openxmlformats.wordprocessingml.document", "public.zip-archive", true},
        {"org.openxmlformats.wordprocessingml.document", "public.text", false},
        {"public.html", "public.text", true},
        {"public.plain-text", "public.rtf", false},
        {"public.folder", "public.data", false},
        {"com.example.unknown", "com.example.unknown", true},
        {"com.example.unknown", "public.data", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(table.conforms(row.type, row.parent), row.conforms) << row.type << " -> " << row.parent;
    }
}

TEST(UniformTypeTableTest, ExtensionsAndMIMETypesIgnoreCaseAndParameters) {
    EXPECT_EQ(table.typeForExtension("JPG"), "public.jpeg");
    EXPECT_EQ(table.typeForExtension("jpeg"), "public.jpeg");
    EXPECT_EQ(table.typeForExtension("Tif"), "public.tiff");
    EXPECT_EQ(table.typeForExtension("docx"), "org.openxmlformats.wordprocessingml.document");
    EXPECT_EQ(table.typeForExtension("m4a"), "com.apple.m4a-audio");
    // The second argument demands conformance: svg is a known extension, but its type is not a
    // movie, so there is no answer.
    EXPECT_EQ(table.typeForExtension("svg", TypeID::movie), std::nullopt);
    EXPECT_EQ(table.typeForExtension("svg", TypeID::image), "public.svg-image");
    EXPECT_EQ(table.typeForExtension("xyz"), std::nullopt);
    EXPECT_EQ(table.typeForExtension(""), std::nullopt);
    // Letter case and everything from the semicolon on are ignored.
    EXPECT_EQ(table.typeForMIMEType("Audio/OGG; codecs=vorbis"), "org.xiph.ogg-audio");
    EXPECT_EQ(table.typeForMIMEType("image/svg+xml"), "public.svg-image");
    EXPECT_EQ(table.typeForMIMEType("text/x-unknown"), std::nullopt);
}

TEST(UniformTypeTableTest, EveryParentIsInTheTableAndEveryTagIsLowerCase) {
    for (const UniformType& type : table.types()) {
        // A parent missing from the table would break the chain that conformance follows.
        for (std::string_view parent : type.parents) EXPECT_NE(table.type(parent), nullptr) << type.identifier;
        for (std::string_view ext : type.extensions) {
            EXPECT_TRUE(std::none_of(ext.begin(), ext.end(), [](char c) { return std::isupper(c); })) << ext;
        }
        // Only the two roots may have no parents.
        EXPECT_TRUE(type.identifier == "public.item" || type.identifier == "public.content" || !type.parents.empty())
            << type.identifier << " hangs from nothing";
    }
}

TEST(UniformTypeTableTest, AParentCycleEndsTheWalk) {
    // Each row gives the identifier, its parents and two empty tag lists.
    const UniformTypeTable looped({{"a", {"b"}, {}, {}}, {"b", {"a"}, {}, {}}});
    EXPECT_TRUE(looped.conforms("a", "b"));
    // The walk goes from a to b and back to a without finding c. It must notice that a has been
    // visited, or it would never end.
    EXPECT_FALSE(looped.conforms("a", "c"));
}

} // namespace
} // namespace ostrel
