#pragma once

#include "x11/Workspace.h"

namespace ostrel {

// A workspace for tests whose front application is set by the test.
class FakeWorkspace final : public Workspace {
public:
    std::optional<AppIdentity> front;
    int asked = 0;

    std::optional<AppIdentity> frontApplication() override {
        ++asked;
        return front;
    }
};

} // namespace ostrel
