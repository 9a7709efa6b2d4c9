/*
 * Checks the stored names of clip kinds and of the filters that select them. Each name must
 * convert to its value and back, and the lists must keep their order. A filter maps to a set of
 * kinds, and the two sets of names are deliberately not interchangeable.
 */
#include "clip/ClipFilter.h"
#include "clip/ClipKind.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ClipKindTest, RawValuesRoundTripInDeclarationOrder) {
    const std::vector<std::string_view> expected{"text", "link", "color", "image", "file"};
    ASSERT_EQ(allClipKinds.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rawValue(allClipKinds[i]), expected[i]);
        EXPECT_EQ(clipKindFromRawValue(expected[i]), allClipKinds[i]);
    }
}

TEST(ClipKindTest, UnknownRawValuesAreAbsent) {
    // No trimming, case folding or alternative spelling is applied when parsing.
    for (std::string_view raw : {"Text", "LINK", "links", "", "image ", "colour"}) {
        EXPECT_EQ(clipKindFromRawValue(raw), std::nullopt) << raw;
    }
}

TEST(ClipFilterTest, RawValuesAndKinds) {
    struct Case {
        ClipFilter filter;
        std::string_view raw;
        // Absent means the filter names no kinds, which differs from an empty set.
        std::optional<std::set<ClipKind>> kinds;
    };
    // Colors have no filter of their own and appear under text.
    const std::vector<Case> cases{
        {ClipFilter::all, "all", std::nullopt},
        {ClipFilter::text, "text", std::set<ClipKind>{ClipKind::text, ClipKind::color}},
        {ClipFilter::links, "links", std::set<ClipKind>{ClipKind::link}},
        {ClipFilter::images, "images", std::set<ClipKind>{ClipKind::image}},
        {ClipFilter::files, "files", std::set<ClipKind>{ClipKind::file}},
    };
    ASSERT_EQ(allClipFilters.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(allClipFilters[i], cases[i].filter);
        EXPECT_EQ(rawValue(cases[i].filter), cases[i].raw);
        EXPECT_EQ(clipFilterFromRawValue(cases[i].raw), cases[i].filter);
        EXPECT_EQ(kinds(cases[i].filter), cases[i].kinds) << cases[i].raw;
    }
}

TEST(ClipFilterTest, KindRawValuesAreNotFilterRawValues) {
    // Filters use plural names: "links" is known here, while "link" is a kind.
    EXPECT_EQ(clipFilterFromRawValue("link"), std::nullopt);
    EXPECT_EQ(clipFilterFromRawValue("image"), std::nullopt);
    EXPECT_EQ(clipFilterFromRawValue("All"), std::nullopt);
}

} // namespace
} // namespace ostrel
