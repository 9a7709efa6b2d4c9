#pragma once

#include "clip/ClipFilter.h"

#include <QString>

#include <string_view>

namespace ostrel {

// The type filter's title as the filter menu and the empty history show it ("All Types", "Text", …).
QString filterTitle(ClipFilter filter);

// The symbol of the filter in the filter menu.
std::string_view filterSymbol(ClipFilter filter);

} // namespace ostrel
