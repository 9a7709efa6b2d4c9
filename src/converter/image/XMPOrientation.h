#pragma once

#include "base/Bytes.h"

namespace ostrel {

// An XMP packet for pixels that are already upright: every orientation it states in the TIFF
// namespace (tiff:Orientation, as an attribute or an element, whatever the prefix) set to 1, so that
// readers of XMP do not turn the picture a second time. A packet that states none, or that is not
// well-formed XML, comes back unchanged.
Bytes uprightXMP(const Bytes& xmp);

} // namespace ostrel
