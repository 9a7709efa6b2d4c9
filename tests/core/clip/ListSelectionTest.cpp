/*
 * Checks the selection of a list: a set of ids with a focus, the row last moved to, and an anchor,
 * the fixed end of a range. Each test drives a fresh ListSelection through calls such as select,
 * toggle and extend, and compares all three parts through expectSelection. The list's rows are
 * passed in with each call that needs their order, so the tests also cover ids that are selected
 * but no longer listed.
 */
#include "clip/ListSelection.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using IDs = std::vector<ClipID>;
// In list order, and spaced by ten, so that 99 and other values can stand for ids that are not
// listed.
const IDs rows{10, 20, 30, 40, 50, 60};

// Checks the selection's fields and that its invariant holds.
void expectSelection(const ListSelection& s, std::set<ClipID> ids, std::optional<ClipID> focus,
                     std::optional<ClipID> anchor) {
    EXPECT_EQ(s.ids(), ids);
    EXPECT_EQ(s.focus(), focus);
    EXPECT_EQ(s.anchor(), anchor);
    if (s.ids().empty()) {
        EXPECT_FALSE(s.focus() || s.anchor());
    } else {
        // Stops this helper before the lines below dereference an empty optional.
        ASSERT_TRUE(s.focus() && s.anchor());
        EXPECT_TRUE(s.ids().contains(*s.focus()));
        EXPECT_TRUE(s.ids().contains(*s.anchor()));
    }
}

TEST(ListSelectionTest, SelectReplacesEverything) {
    ListSelection s;
    expectSelection(s, {}, std::nullopt, std::nullopt);
    s.select(20);
    s.toggle(40);
    s.select(30);
    expectSelection(s, {30}, 30, 30);
    EXPECT_FALSE(s.isMultiple());
    s.select(std::nullopt);
    expectSelection(s, {}, std::nullopt, std::nullopt);
}

TEST(ListSelectionTest, ToggleNeverEmptiesAndMovesFocusToSmallestId) {
    ListSelection s;
    s.select(20);
    // The last selected id cannot be toggled off.
    s.toggle(20);
    expectSelection(s, {20}, 20, 20);

    s.toggle(40);
    expectSelection(s, {20, 40}, 40, 40);
    EXPECT_TRUE(s.isMultiple());

    ListSelection t;
    t.select(12);
    t.toggle(5);
    t.toggle(9);  // {5, 9, 12}, focus and anchor 9
    // Removing the focus hands focus and anchor to 5, the smallest id left, and not to 12, which
    // was selected first.
    t.toggle(9);
    expectSelection(t, {5, 12}, 5, 5);

    ListSelection u;
    u.select(12);
    u.toggle(5);
    u.toggle(9);
    u.toggle(12);  // not the focus: focus and anchor stay
    expectSelection(u, {5, 9}, 9, 9);
}

TEST(ListSelectionTest, ExtendReplacesTheRangeFromTheAnchor) {
    ListSelection s;
    s.select(30);
    s.extend(10, rows);
    expectSelection(s, {10, 20, 30}, 10, 30);
    // The range is drawn afresh from anchor 30, so 10 and 20 drop out when the target moves to the
    // other side.
    s.extend(50, rows);
    expectSelection(s, {30, 40, 50}, 50, 30);

    const ListSelection before = s;
    s.extend(99, rows);
    EXPECT_EQ(s, before) << "an unlisted target changes nothing";
}

TEST(ListSelectionTest, ExtendWithoutListedAnchorSelectsOnlyTheTarget) {
    ListSelection s;
    s.extend(40, rows);
    expectSelection(s, {40}, 40, 40);

    ListSelection gone;
    // 99 is not in rows, so there is no range to draw and the target becomes both focus and
    // anchor.
    gone.select(99);
    gone.extend(20, rows);
    expectSelection(gone, {20}, 20, 20);
}

TEST(ListSelectionTest, ExtendByFromNothingAndClamped) {
    struct Case {
        const char* name;
        std::optional<ClipID> start;
        int step;
        std::set<ClipID> ids;
        ClipID focus;
        ClipID anchor;
    };
    // With no focus a positive step enters from the top, and zero or a negative one from the
    // bottom. Otherwise the step counts from the focus and is held within the list: 50 plus ten
    // rows ends at 60.
    const std::vector<Case> cases{
        {"down from nothing lands on the first row", std::nullopt, 1, {10}, 10, 10},
        {"up from nothing lands on the last row", std::nullopt, -1, {60}, 60, 60},
        {"zero from nothing lands on the last row", std::nullopt, 0, {60}, 60, 60},
        {"past the end stops at the last row", 50, 10, {50, 60}, 60, 50},
        {"past the start stops at the first row", 30, -10, {10, 20, 30}, 10, 30},
        {"one step up", 30, -1, {20, 30}, 20, 30},
    };
    for (const auto& c : cases) {
        ListSelection s;
        if (c.start) s.select(*c.start);
        s.extendBy(c.step, rows);
        SCOPED_TRACE(c.name);
        expectSelection(s, c.ids, c.focus, c.anchor);
    }
}

TEST(ListSelectionTest, ExtendByKeepsTheAnchorAcrossSteps) {
    ListSelection s;
    s.select(30);
    s.extendBy(1, rows);
    s.extendBy(1, rows);
    expectSelection(s, {30, 40, 50}, 50, 30);
    // Three rows up from 50 is 20, past the anchor, so the range turns round to run from 20 to 30.
    s.extendBy(-3, rows);
    expectSelection(s, {20, 30}, 20, 30);

    ListSelection empty;
    empty.extendBy(1, {});
    expectSelection(empty, {}, std::nullopt, std::nullopt);
}

TEST(ListSelectionTest, ExtendByWithUnlistedFocusStartsOutsideTheList) {
    ListSelection s;
    s.select(99);  // focus and anchor no longer listed
    // An unlisted focus counts as none, so one step down lands on the first row. The anchor is
    // unlisted too, so just that row is selected.
    s.extendBy(1, rows);
    expectSelection(s, {10}, 10, 10);
}

TEST(ListSelectionTest, OrderedFollowsTheListNotTheSet) {
    ListSelection s;
    s.select(60);
    s.toggle(10);
    // 99 is selected but in neither list below, so ordered leaves it out.
    s.toggle(99);
    EXPECT_EQ(s.ordered({60, 50, 10}), (IDs{60, 10}));
    EXPECT_EQ(s.ordered(rows), (IDs{10, 60}));
}

TEST(ListSelectionTest, KeepOnlyDropsUnlistedIds) {
    ListSelection s;
    s.select(10);
    s.toggle(30);
    s.toggle(50);  // focus and anchor 50
    // 50 held both focus and anchor, and both move to 10, the smallest id left.
    s.keepOnly({10, 20, 30, 40});
    expectSelection(s, {10, 30}, 10, 10);

    s.keepOnly({70, 80});
    expectSelection(s, {}, std::nullopt, std::nullopt);

    ListSelection range;
    range.select(20);
    range.extend(40, rows);  // anchor 20, focus 40
    // Only the anchor is lost here. It moves to the focus, 40, and not to the smallest id, 30.
    range.keepOnly({30, 40});
    expectSelection(range, {30, 40}, 40, 40);
}

TEST(ListSelectionTest, SuccessorAfterDeletion) {
    struct Case {
        const char* name;
        std::vector<ClipID> selected;
        std::optional<ClipID> successor;
    };
    // The row after the last selected one comes next, so 20 and 40 give 50 and not the 30 between
    // them. If nothing follows, the nearest row before is taken: 50 and 60 give 40.
    const std::vector<Case> cases{
        {"nothing selected", {}, std::nullopt},
        {"last two rows", {50, 60}, 40},
        {"every row", {10, 20, 30, 40, 50, 60}, std::nullopt},
        {"rows two and four", {20, 40}, 50},
        {"first row", {10}, 20},
        {"only unlisted ids", {99}, std::nullopt},
    };
    for (const auto& c : cases) {
        ListSelection s;
        // The ids within a case are distinct, so each toggle adds one and none is taken away
        // again.
        for (ClipID id : c.selected) s.toggle(id);
        EXPECT_EQ(s.successor(rows), c.successor) << c.name;
    }
}

} // namespace
} // namespace ostrel
