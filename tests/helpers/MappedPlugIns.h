#pragma once

// What of libvips's plug-ins a process has mapped, read from /proc/<pid>/maps.

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

namespace ostrel::test {

// The file names of libvips's plug-in modules (in a "vips-modules-X.Y" folder) and of the libraries
// only they bring (ImageMagick, poppler, OpenSlide, libjxl, libheif) that the process has mapped; those
// of this process without a pid.
inline std::set<std::string> mappedVipsPlugIns(pid_t pid = 0) {
    static constexpr std::array<std::string_view, 6> broughtByPlugIns{"libMagickCore", "libMagickWand", "libpoppler",
                                                                      "libopenslide",  "libjxl",        "libheif"};
    std::set<std::string> found;
    std::ifstream maps(pid > 0 ? "/proc/" + std::to_string(pid) + "/maps" : std::string("/proc/self/maps"));
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::filesystem::path path = line.substr(slash);
        const std::string name = path.filename().string();
        const bool module = path.parent_path().filename().string().starts_with("vips-modules-");
        const bool brought = std::any_of(broughtByPlugIns.begin(), broughtByPlugIns.end(),
                                         [&](std::string_view library) { return name.starts_with(library); });
        if (module || brought) found.insert(name);
    }
    return found;
}

} // namespace ostrel::test
