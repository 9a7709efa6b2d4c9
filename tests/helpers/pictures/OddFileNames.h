#pragma once

// Picture files under names that a library could take for more than a name.

#include "base/Bytes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::test {

// Names libvips would read loader options out of (a "[…]" tail, after which it opens the name
// without it), names with a colon (which once parted a name from a mode) and names with leading
// dashes (which make an argument an option).
const std::vector<std::string>& namesReadAsOptions();

// Writes `picture` as `folder`/`name` and, where libvips would open another file for that name were
// it to parse it, a different picture there: a JPEG of 40 × 20 pixels at 300 per inch, turned a
// quarter. Returns the path of `picture`.
std::filesystem::path writeUnderOddName(const std::filesystem::path& folder, const std::string& name,
                                        const Bytes& picture);

} // namespace ostrel::test
