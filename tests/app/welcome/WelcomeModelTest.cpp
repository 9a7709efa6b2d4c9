/*
 * Checks when the model emits changed: setFlow replaces the whole flow and signals only if the new
 * one differs, while update edits the flow in place and signals each time.
 */
#include "welcome/WelcomeModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(WelcomeModelTest, AWholeFlowTellsOnlyOfAChangeAnOperationAlways) {
    WelcomeModel model;
    QSignalSpy changed(&model, &WelcomeModel::changed);
    EXPECT_EQ(model.flow().step(), WelcomeFlow::Step::explaining);
    model.setFlow(WelcomeFlow(false));
    EXPECT_EQ(changed.count(), 0);
    model.setFlow(WelcomeFlow(true));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.flow().step(), WelcomeFlow::Step::granted);

    // The flow is already granted, so the step stays as it is, yet the count goes from 1 to 2.
    model.update([](WelcomeFlow& flow) { flow.permissionChecked(true); });
    EXPECT_EQ(changed.count(), 2) << "an operation in place tells even when nothing changed";
    model.update([](WelcomeFlow& flow) { flow.askedForPermission(); });
    EXPECT_EQ(changed.count(), 3);
    // Asked now: a new unasked flow in the same step differs.
    model.setFlow(WelcomeFlow(true));
    EXPECT_EQ(changed.count(), 4);
}

} // namespace
} // namespace ostrel
