#pragma once

#include "settings/PermissionProbe.h"

namespace ostrel {

// The permissions on an X11 session. Watching other applications' keys and sending keystrokes needs
// no grant there, only the XTEST extension and XInput 2.2 or later, so "trusted" means that both are
// present; under a pure Wayland session (no X display) it is false. Reading the clipboard is always
// allowed.
class X11Permissions : public PermissionProbe {
public:
    bool accessibilityTrusted() const override;
    ClipboardAccess clipboardAccess() const override { return ClipboardAccess::alwaysAllow; }
};

} // namespace ostrel
