#pragma once

#include "xdg/AppIdentity.h"

#include <optional>

namespace ostrel {

// The desktop around the program: which application is in front.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The application of the active window; absent when no window is active or it names no application.
    virtual std::optional<AppIdentity> frontApplication() = 0;
};

} // namespace ostrel
