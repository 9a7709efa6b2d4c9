/*
 * Pins down the value semantics of copied content: how a snapshot is searched by type and
 * measured, and which differences make snapshots, representations, listed entries and source
 * applications unequal or hash apart. Snapshots are written as nested braces, items outside and
 * their representations inside, with rep() turning text into bytes. The tests share only constant
 * type names and touch neither store nor disk, so they can run in any order.
 */
#include "clip/ClipItem.h"
#include "clip/ClipSnapshot.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace ostrel {
namespace {

ClipRepresentation rep(std::string type, std::string_view data) { return {std::move(type), toBytes(data)}; }

const std::string plain = "public.utf8-plain-text";
const std::string fileURL = "public.file-url";

TEST(ClipSnapshotTest, FirstWalksItemsThenRepresentations) {
    // Item 0 holds only a PNG, so the search moves on to item 1 and passes its HTML before it
    // reaches the plain text.
    const ClipSnapshot snapshot{{{rep("public.png", "png")}, {rep("public.html", "<b>x</b>"), rep(plain, "second")}}};
    EXPECT_EQ(snapshot.first(plain), toBytes("second"));
    EXPECT_EQ(snapshot.first("public.rtf"), std::nullopt);
    EXPECT_EQ(snapshot.first("public.utf8-plain-TEXT"), std::nullopt) << "types match exactly";
}

TEST(ClipSnapshotTest, DuplicateTypeInOneItemYieldsTheEarlierRepresentation) {
    const ClipSnapshot snapshot{{{rep(plain, "earlier"), rep(plain, "later")}}};
    EXPECT_EQ(snapshot.first(plain), toBytes("earlier"));
    // At most one value per item: the second plain text is dropped here, not appended.
    EXPECT_EQ(snapshot.all(plain), std::vector<Bytes>{toBytes("earlier")});
}

TEST(ClipSnapshotTest, AllSkipsItemsWithoutTheTypeAndKeepsItemOrder) {
    const ClipSnapshot snapshot{{
        {rep(fileURL, "file:///a")},
        {rep(plain, "no file here")},
        {rep(plain, "text"), rep(fileURL, "file:///c")},
    }};
    // The middle item adds no empty placeholder, so three items give two values and positions in
    // the result are not item indexes.
    EXPECT_EQ(snapshot.all(fileURL), (std::vector<Bytes>{toBytes("file:///a"), toBytes("file:///c")}));
    EXPECT_TRUE(snapshot.all("public.png").empty());
}

TEST(ClipSnapshotTest, ByteSizeSumsEveryRepresentation) {
    EXPECT_EQ(ClipSnapshot{}.byteSize(), 0);
    EXPECT_EQ((ClipSnapshot{{{rep(plain, "")}, {rep("public.png", "")}}}.byteSize()), 0);
    // 3 + 4 bytes in the first item and 1 in the second make 8; the type names are not counted.
    EXPECT_EQ((ClipSnapshot{{{rep(plain, "abc"), rep("public.html", "defg")}, {rep(fileURL, "h")}}}.byteSize()), 8);
}

TEST(ClipSnapshotTest, EqualityAndHashFollowItemStructure) {
    const ClipSnapshot oneItem{{{rep(plain, "a"), rep("public.html", "b")}}};
    // The same two representations as in oneItem, split over two items, so only the grouping
    // differs.
    const ClipSnapshot twoItems{{{rep(plain, "a")}, {rep("public.html", "b")}}};
    const ClipSnapshot swapped{{{rep("public.html", "b"), rep(plain, "a")}}};

    EXPECT_EQ(oneItem, (ClipSnapshot{{{rep(plain, "a"), rep("public.html", "b")}}}));
    EXPECT_EQ(std::hash<ClipSnapshot>{}(oneItem), std::hash<ClipSnapshot>{}(ClipSnapshot{oneItem}));
    EXPECT_NE(oneItem, twoItems);
    EXPECT_NE(oneItem, swapped);

    // Four values go in and oneItem is there twice; three remain only if hash and equality agree.
    const std::unordered_set<ClipSnapshot> distinct{oneItem, twoItems, swapped, oneItem};
    EXPECT_EQ(distinct.size(), 3u);
}

TEST(ClipSnapshotTest, RepresentationEqualityCoversTypeAndBytes) {
    EXPECT_EQ(rep(plain, "x"), rep(plain, "x"));
    EXPECT_NE(rep(plain, "x"), rep("public.html", "x"));
    EXPECT_NE(rep(plain, "x"), rep(plain, "y"));
    // Bytes are compared as bytes, NUL included.
    EXPECT_NE(rep(plain, std::string_view("a\0b", 3)), rep(plain, std::string_view("a\0c", 3)));
}

TEST(ClipItemTest, SameIdWithDifferentFieldsIsUnequal) {
    ClipItem item;
    item.id = 7;
    item.title = "hello";
    ClipItem pinned = item;
    pinned.isPinned = true;
    EXPECT_EQ(item.id, pinned.id);
    EXPECT_NE(item, pinned);
    // Unequal values may in general share a hash; asking for different ones here shows that the
    // pinned flag takes part in it.
    EXPECT_NE(std::hash<ClipItem>{}(item), std::hash<ClipItem>{}(pinned));

    ClipItem later = item;
    later.lastCopiedAt = dateFromSeconds(1.5);
    EXPECT_NE(item, later);
    EXPECT_EQ(item, ClipItem(item));
}

TEST(SourceAppTest, AbsentFieldsDifferFromEmptyText) {
    const SourceApp none{};
    const SourceApp empty{std::string(), std::string()};
    // The same string as in id, but in the other field: a hash that ignored which field holds it
    // could not tell the two apart.
    const SourceApp swapped{std::nullopt, std::string("org.example.App")};
    const SourceApp id{std::string("org.example.App"), std::nullopt};
    EXPECT_NE(none, empty);
    EXPECT_NE(swapped, id);
    EXPECT_NE(std::hash<SourceApp>{}(none), std::hash<SourceApp>{}(empty));
    EXPECT_NE(std::hash<SourceApp>{}(swapped), std::hash<SourceApp>{}(id));
}

} // namespace
} // namespace ostrel
