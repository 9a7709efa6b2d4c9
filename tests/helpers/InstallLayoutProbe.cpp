// Prints what the program would find of its installation if it lay where this probe lies: the README
// that its permission links open, then the helper that frees cached memory, one a line. check-install
// puts it in the bin/ of an installed prefix, beside the program.
#include "xdg/InstallLayout.h"

#include <cstdio>
#include <filesystem>

int main() {
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::printf("%s\n%s\n", ostrel::InstallLayout::readme(folder).c_str(),
                ostrel::InstallLayout::dropCachesHelper(folder).c_str());
    return 0;
}
