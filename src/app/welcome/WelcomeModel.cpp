/*
 * Holds the welcome window's flow and signals its changes, so that the view can follow.
 */
#include "welcome/WelcomeModel.h"

namespace ostrel {

void WelcomeModel::setFlow(const WelcomeFlow& flow) {
    if (flow == flow_) return;
    flow_ = flow;
    emit changed();
}

void WelcomeModel::update(const std::function<void(WelcomeFlow&)>& operation) {
    operation(flow_);
    emit changed();
}

} // namespace ostrel
