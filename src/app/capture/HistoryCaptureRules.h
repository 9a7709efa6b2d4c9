#pragma once

#include "clip/CaptureRules.h"
#include "settings/Preferences.h"

namespace ostrel {

// The rules of every capture, built afresh from the preferences so that a change of the ignored
// applications applies to the next copy: the 50 MiB limit, and as ignored the user's applications, the
// default password managers' bundle ids (which CaptureRules always adds) and their Linux desktop ids.
CaptureRules historyCaptureRules(const Preferences& preferences);

} // namespace ostrel
