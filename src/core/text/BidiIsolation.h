#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// A name that came from outside (a file's, a folder's) made safe to show inside a sentence. Its
// bidirectional formatting characters (U+061C, U+200E, U+200F, U+202A–U+202E, U+2066–U+2069: marks,
// embeddings, overrides, isolates) are written out as "<U+202E>", so that a name cannot pass itself
// off as another ("photo<U+202E>gnp.exe" rather than what reads as "photoexe.png"); a name that held
// any of them, or holds right-to-left letters, is wrapped in a first-strong isolate (U+2068 … U+2069),
// so that it is laid out on its own and moves none of the words beside it. Any other name is returned
// as it is. Ill-formed UTF-8 is passed on unchanged.
std::string isolatedName(std::string_view name);

} // namespace ostrel
