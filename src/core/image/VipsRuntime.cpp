#include "image/VipsRuntime.h"

#include <vips/vips.h>

#include <mutex>

namespace ostrel {

namespace {

constexpr int workerThreads = 2;

} // namespace

bool startVips() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        if (VIPS_INIT("ostrel") != 0) return;
        vips_block_untrusted_set(TRUE);
        vips_cache_set_max(0);
        // Our pictures stream through one decoder and one encoder, which libvips cannot spread over
        // threads; more workers than two only hold more pixel buffers. VIPS_CONCURRENCY still rules.
        if (!g_getenv("VIPS_CONCURRENCY")) vips_concurrency_set(workerThreads);
        started = true;
    });
    return started;
}

} // namespace ostrel
