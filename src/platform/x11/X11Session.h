#pragma once

#include <optional>
#include <string>

namespace ostrel {

// Why no X11 display can be reached, or absent when one can.
std::optional<std::string> x11DisplayProblem();

} // namespace ostrel
