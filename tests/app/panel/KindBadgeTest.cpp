/*
 * Checks which badge content a clip gets, from its kind, title, file count and thumbnail bytes.
 * Each table row builds a ClipItem, passes it to KindBadge::content and flattens the returned
 * variant into one line of text. That way a symbol name, a swatch colour and a thumbnail size can
 * all be compared with a plain string.
 */
#include "panel/KindBadge.h"

#include "PictureRecipe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

std::string describe(const KindBadge::Content& content) {
    if (const auto* symbol = std::get_if<KindBadge::Symbol>(&content)) return "symbol " + std::string(symbol->name);
    // HexArgb puts alpha first while a clip's title has it last, so the title "#ff000080" is
    // expected as "#80ff0000".
    if (const auto* swatch = std::get_if<KindBadge::Swatch>(&content)) return "swatch " + swatch->color.name(QColor::HexArgb).toStdString();
    const auto& thumbnail = std::get<KindBadge::Thumbnail>(content);
    return "thumbnail " + std::to_string(thumbnail.image.width()) + "x" + std::to_string(thumbnail.image.height());
}

ClipItem item(ClipKind kind, std::string title, std::int64_t fileCount = 0, std::optional<Bytes> thumbnail = std::nullopt) {
    ClipItem result;
    result.kind = kind;
    result.title = std::move(title);
    result.fileCount = fileCount;
    result.thumbnail = std::move(thumbnail);
    return result;
}

TEST(KindBadgeTest, EachKindShowsItsSymbolColourOrThumbnail) {
    struct Case {
        ClipItem item;
        std::string expected;
    };
    Bytes damaged = test::makePNG(10, 6);
    // Half a PNG still begins like one but cannot be decoded whole, so this covers bytes that are
    // present yet unusable, next to the empty and the absent thumbnail.
    damaged.resize(damaged.size() / 2);
    const std::vector<Case> cases{
        {item(ClipKind::text, "words"), "symbol text.alignleft"},
        {item(ClipKind::link, "https://example.org"), "symbol link"},
        {item(ClipKind::color, "#FF8000"), "swatch #ffff8000"},
        {item(ClipKind::color, "#ff000080"), "swatch #80ff0000"},
        {item(ClipKind::color, "a warm orange"), "symbol paintpalette"},
        {item(ClipKind::image, "Image"), "symbol photo"},
        {item(ClipKind::image, "Image", 0, Bytes{}), "symbol photo"},
        {item(ClipKind::image, "Image", 0, damaged), "symbol photo"},
        {item(ClipKind::image, "Image", 0, test::makePNG(10, 6)), "thumbnail 10x6"},
        {item(ClipKind::file, "notes.txt", 1), "symbol doc"},
        {item(ClipKind::file, "2 files", 2), "symbol doc.on.doc"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(KindBadge::content(c.item)), c.expected) << c.item.title;
}

} // namespace
} // namespace ostrel
