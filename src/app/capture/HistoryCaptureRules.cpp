/*
 * Joins the default desktop ids and the user's ignored applications into one set for CaptureRules.
 */
#include "capture/HistoryCaptureRules.h"

#include "clip/DefaultIgnoredApps.h"

namespace ostrel {

CaptureRules historyCaptureRules(const Preferences& preferences) {
    std::unordered_set<std::string> ignored = DefaultIgnoredApps::desktopIDs();
    // An id already among the defaults is kept once.
    for (const IgnoredApp& app : preferences.ignoredApps()) ignored.insert(app.bundleID);
    return CaptureRules(defaultMaxRepresentationBytes, std::move(ignored));
}

} // namespace ostrel
