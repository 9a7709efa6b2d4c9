#pragma once

#include <string>
#include <unordered_set>

namespace ostrel::DefaultIgnoredApps {

// Password managers whose copies are never recorded, whatever the user's own list says.
const std::unordered_set<std::string>& bundleIDs();

} // namespace ostrel::DefaultIgnoredApps
