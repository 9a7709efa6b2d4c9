#include "image/VipsRuntime.h"

#include <vips/vips.h>

#include <mutex>

namespace ostrel {

bool startVips() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        if (VIPS_INIT("ostrel") != 0) return;
        vips_block_untrusted_set(TRUE);
        vips_cache_set_max(0);
        started = true;
    });
    return started;
}

} // namespace ostrel
