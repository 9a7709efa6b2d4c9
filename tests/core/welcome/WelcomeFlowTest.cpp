#include "welcome/WelcomeFlow.h"
#include "welcome/WelcomeGate.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ostrel {

std::ostream& operator<<(std::ostream& out, WelcomeFlow::Step step) {
    switch (step) {
    case WelcomeFlow::Step::explaining: return out << "explaining";
    case WelcomeFlow::Step::waiting: return out << "waiting";
    case WelcomeFlow::Step::granted: return out << "granted";
    }
    return out;
}

namespace {

using Step = WelcomeFlow::Step;

// A flow brought into a step by the operations the window uses: waiting is explaining, asked.
WelcomeFlow flowIn(Step step, bool asked) {
    WelcomeFlow flow(step == Step::granted);
    if (asked) flow.askedForPermission(); // explaining becomes waiting
    return flow;
}

TEST(WelcomeFlowTest, ANewFlowStartsFromThePermissionAndHasNotAsked) {
    EXPECT_EQ(WelcomeFlow(false).step(), Step::explaining);
    EXPECT_EQ(WelcomeFlow(true).step(), Step::granted);
    // Not asked: a later check without the permission goes back to explaining.
    WelcomeFlow granted(true);
    granted.permissionChecked(false);
    EXPECT_EQ(granted.step(), Step::explaining);
}

TEST(WelcomeFlowTest, EveryTransition) {
    struct Case {
        Step before;
        bool asked;
        std::string event;
        Step after;
        bool askedAfter;
    };
    const std::vector<Case> cases{
        // Before: explaining is never asked and waiting always is.
        {Step::explaining, false, "ask", Step::waiting, true},
        {Step::waiting, true, "ask", Step::waiting, true},
        {Step::granted, false, "ask", Step::granted, true},
        {Step::granted, true, "ask", Step::granted, true},
        {Step::explaining, false, "granted", Step::granted, false},
        {Step::waiting, true, "granted", Step::granted, true},
        {Step::granted, false, "granted", Step::granted, false},
        {Step::granted, true, "granted", Step::granted, true},
        {Step::explaining, false, "refused", Step::explaining, false},
        {Step::granted, false, "refused", Step::explaining, false},
        {Step::waiting, true, "refused", Step::waiting, true},
        {Step::granted, true, "refused", Step::waiting, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.before << (c.asked ? " asked" : " not asked") << " + " << c.event);
        WelcomeFlow flow = flowIn(c.before, c.asked);
        ASSERT_EQ(flow.step(), c.before);
        if (c.event == "ask") flow.askedForPermission();
        else flow.permissionChecked(c.event == "granted");
        EXPECT_EQ(flow.step(), c.after);
        // Whether it has asked shows in what a refused check leads to, and in equality.
        EXPECT_EQ(flow, flowIn(c.after, c.askedAfter));
        WelcomeFlow probe = flow;
        probe.permissionChecked(false);
        EXPECT_EQ(probe.step(), c.askedAfter ? Step::waiting : Step::explaining);
    }
}

TEST(WelcomeFlowTest, TheWindowsRoads) {
    // Allowed, granted in the desktop's settings, then withdrawn again: back to waiting.
    WelcomeFlow flow(false);
    flow.askedForPermission();
    flow.permissionChecked(true);
    EXPECT_EQ(flow.step(), Step::granted);
    flow.permissionChecked(false);
    EXPECT_EQ(flow.step(), Step::waiting);

    // Asking on a granted flow keeps it granted, but a later withdrawal waits.
    WelcomeFlow granted(true);
    granted.askedForPermission();
    EXPECT_EQ(granted.step(), Step::granted);
    granted.permissionChecked(false);
    EXPECT_EQ(granted.step(), Step::waiting);
}

TEST(WelcomeFlowTest, FlowsInOneStepDifferByWhetherTheyAsked) {
    WelcomeFlow asked(true);
    asked.askedForPermission();
    EXPECT_NE(asked, WelcomeFlow(true));
    EXPECT_EQ(WelcomeFlow(true), WelcomeFlow(true));
    EXPECT_NE(WelcomeFlow(true), WelcomeFlow(false));
}

TEST(WelcomeFlowTest, ChecksThatChangeNothingLeaveTheFlowEqual) {
    WelcomeFlow granted(true);
    const WelcomeFlow before = granted;
    granted.permissionChecked(true);
    EXPECT_EQ(granted, before);

    WelcomeFlow waiting(false);
    waiting.askedForPermission();
    const WelcomeFlow waitingBefore = waiting;
    waiting.permissionChecked(false);
    EXPECT_EQ(waiting, waitingBefore);
}

TEST(WelcomeGateTest, ShowsOnlyToUsersNeitherWelcomedNorAskedBefore) {
    EXPECT_TRUE(WelcomeGate::shouldShow(false, false));
    EXPECT_FALSE(WelcomeGate::shouldShow(false, true));
    EXPECT_FALSE(WelcomeGate::shouldShow(true, false));
    EXPECT_FALSE(WelcomeGate::shouldShow(true, true));
}

} // namespace
} // namespace ostrel
