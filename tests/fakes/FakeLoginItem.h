#pragma once

#include "xdg/LoginItem.h"

#include <vector>

namespace ostrel::test {

// A login item whose requests succeed or fail as the test says; it remembers every request.
class FakeLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool on) override {
        requests.push_back(on);
        if (refuse) return false;
        enabled = on;
        return true;
    }

    bool enabled = false;
    bool refuse = false;
    std::vector<bool> requests;
};

} // namespace ostrel::test
