#pragma once

#include "scheduling/Scheduler.h"
#include "shell/DeveloperPreviews.h"
#include "welcome/WelcomeWindowController.h"

#include <memory>

namespace ostrel {

// The welcome window alone, in a set state: its permission test answers as the keys say (granted,
// granted from some seconds after the start, or not), asking for the permission and opening the
// desktop's settings only write their "preview: " lines, and once the window shows, its number is
// written and flushed ("preview: window N", 0 without a window). Returns the controller, which the
// caller keeps for the run. Its texts follow `preferences`, as the real window's do.
std::unique_ptr<WelcomeWindowController> startWelcomePreview(const DeveloperPreviews& previews, Scheduler& scheduler,
                                                             Preferences& preferences);

} // namespace ostrel
