#pragma once

#include <cstdlib>
#include <memory>

namespace ostrel {

// Frees what xcb allocated for a reply or an error.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using XcbPointer = std::unique_ptr<T, FreeDeleter>;

} // namespace ostrel
