#pragma once

#include "base/Bytes.h"

struct _VipsImage;

namespace ostrel {

// The ICC profile a libvips image carries; empty when it has none.
Bytes colourProfileOf(_VipsImage* image);

} // namespace ostrel
