#pragma once

#include "x11/PanelDesktop.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>

namespace ostrel {

class XcbEventPump;

// The desktop seen through X11: presses from XInput 2 raw button events on the root window, the
// buttons held from the pointer's state, and drags from XFixes' reports of new owners of the
// XdndSelection, which every XDND drag source takes as its drag begins. Each watch has a private
// connection; without XInput 2.2 or XFixes the part that needs it does nothing.
class X11PanelDesktop final : public PanelDesktop {
public:
    X11PanelDesktop();
    ~X11PanelDesktop() override;

    std::unique_ptr<ClickWatch> watchClicks(std::function<void(Button)> pressed) override;
    bool leftButtonDown() override;
    QPoint pointer() override;
    std::uint64_t dragCount() override;

private:
    void handleSelectionEvent(const xcb_generic_event_t& event);

    std::unique_ptr<XcbEventPump> connection_;
    bool watchesDrags_ = false;
    std::uint8_t xfixesFirstEvent_ = 0;
    std::uint64_t drags_ = 0;
};

} // namespace ostrel
