#pragma once

#include <QWidget>

#include <memory>

namespace ostrel {

// The memory preview's window: `content` in a window titled "Ostrel Memory" with no buttons to close,
// minimise or maximise it and a fixed size, centred on the primary screen and shown without taking
// the focus. It stays until the program ends.
std::unique_ptr<QWidget> makeMemoryPreviewWindow(std::unique_ptr<QWidget> content);

} // namespace ostrel
