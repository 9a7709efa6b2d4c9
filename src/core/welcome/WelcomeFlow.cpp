/*
 * Moves the welcome step; asked_ stays set even while access is granted, so losing it later leads
 * to waiting, not explaining.
 */
#include "welcome/WelcomeFlow.h"

namespace ostrel {

void WelcomeFlow::askedForPermission() {
    asked_ = true;
    if (step_ == Step::explaining) step_ = Step::waiting;
}

void WelcomeFlow::permissionChecked(bool granted) {
    if (granted) step_ = Step::granted;
    else step_ = asked_ ? Step::waiting : Step::explaining;
}

} // namespace ostrel
