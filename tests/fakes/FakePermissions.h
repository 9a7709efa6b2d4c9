#pragma once

#include "settings/PermissionProbe.h"

namespace ostrel::test {

// Permissions as the test sets them; it counts how often input access was asked about.
struct FakePermissions final : PermissionProbe {
    bool accessibilityTrusted() const override {
        ++trustQuestions;
        return trusted;
    }
    ClipboardAccess clipboardAccess() const override { return access; }

    bool trusted = true;
    ClipboardAccess access = ClipboardAccess::alwaysAllow;
    mutable int trustQuestions = 0;
};

} // namespace ostrel::test
