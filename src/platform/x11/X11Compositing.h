#pragma once

namespace ostrel {

// Whether a compositing manager draws the screen, so that the see-through parts of a window show what
// lies beneath it. Always true off X11 (Wayland composites; the offscreen platform has no screen to
// show). Asked afresh at each call: a compositor can start or stop at any time.
bool screenIsComposited();

} // namespace ostrel
