#include "image/VipsRuntime.h"

#include "base/ScopedEnv.h"

#include <gmodule.h>
#include <vips/vips.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace ostrel {

namespace {

constexpr int workerThreads = 2;

// libvips takes its prefix from VIPSHOME and loads every module it finds under "<prefix>/lib" at start.
// A prefix below a file that is not a folder has no modules under it.
constexpr const char* prefixWithoutModules = "/dev/null";

bool hasHEIFLoader() { return vips_type_find("VipsOperation", "heifload_buffer") != 0; }

bool loadHEIFModule() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A libvips built without modules has the loader already, or has none.
        if (hasHEIFLoader()) return;
        const std::filesystem::path folder = vipsModuleFolder();
        if (folder.empty()) return;
        const std::string path = (folder / ("vips-heif." G_MODULE_SUFFIX)).string();
        GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LAZY);
        if (!module) return;
        // The module's types stay registered for as long as the process lives.
        g_module_make_resident(module);
        // Should it bring a loader libvips does not trust, that one is blocked too.
        vips_block_untrusted_set(TRUE);
    });
    return hasHEIFLoader();
}

// The major brands of an ISO base media file that libvips' HEIF loader reads: still pictures,
// sequences and AVIF.
bool isHEIF(const Bytes& picture) {
    static constexpr std::array<std::string_view, 13> brands{"heic", "heix", "hevc", "heim", "heis", "hevm", "hevs",
                                                            "mif1", "mif2", "mif3", "msf1", "avif", "avis"};
    if (picture.size() < 12) return false;
    const std::string_view head(reinterpret_cast<const char*>(picture.data()), 12);
    if (head.substr(4, 4) != "ftyp") return false;
    return std::find(brands.begin(), brands.end(), head.substr(8, 4)) != brands.end();
}

} // namespace

std::filesystem::path vipsModuleFolder() {
    // The text of the version lies in the library itself, wherever the program's own references to
    // libvips point.
    Dl_info info{};
    if (::dladdr(vips_version_string(), &info) == 0 || !info.dli_fname) return {};
    const std::filesystem::path library = info.dli_fname;
    return library.parent_path() /
           ("vips-modules-" + std::to_string(vips_version(0)) + "." + std::to_string(vips_version(1)));
}

bool startVipsBuiltIn() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        {
            const ScopedEnv noModules("VIPSHOME", prefixWithoutModules);
            if (VIPS_INIT("ostrel") != 0) return;
        }
        vips_block_untrusted_set(TRUE);
        vips_cache_set_max(0);
        // Our pictures stream through one decoder and one encoder, which libvips cannot spread over
        // threads; more workers than two only hold more pixel buffers. VIPS_CONCURRENCY still rules.
        if (!g_getenv("VIPS_CONCURRENCY")) vips_concurrency_set(workerThreads);
        started = true;
    });
    return started;
}

bool startVips() {
    if (!startVipsBuiltIn()) return false;
    loadHEIFModule();
    return true;
}

bool startVipsFor(const Bytes& picture) {
    if (!startVipsBuiltIn()) return false;
    if (isHEIF(picture)) loadHEIFModule();
    return true;
}

} // namespace ostrel
