/*
 * Lists awkward file names and writes a picture under one of them, with a decoy beside it where
 * the name ends in a bracketed tail.
 */
#include "OddFileNames.h"

#include "PictureRecipe.h"

namespace ostrel::test {

const std::vector<std::string>& namesReadAsOptions() {
    static const std::vector<std::string> names{"photo[1]", "b.jpg[shrink=2]", "c:d.jpg", "-e.jpg", "--[1].jpg", "-g[0]"};
    return names;
}

std::filesystem::path writeUnderOddName(const std::filesystem::path& folder, const std::string& name,
                                        const Bytes& picture) {
    if (name.ends_with(']')) {
        // For "b.jpg[shrink=2]" the decoy lands at "b.jpg"; "--[1].jpg" gets none.
        if (const auto open = name.rfind('['); open != std::string::npos && open > 0) {
            writePictureFile(folder / name.substr(0, open),
                  makePicture({.suffix = ".jpg", .width = 40, .height = 20, .orientation = 6, .dpi = 300}));
        }
    }
    writePictureFile(folder / name, picture);
    return folder / name;
}

} // namespace ostrel::test
