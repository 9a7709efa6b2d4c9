#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ostrel::test {

// A program in `folder` that starts the hostile converter process (HostileWorker.cpp) with the play
// `words`, passing on the arguments it is started with.
inline std::filesystem::path hostileWorker(const std::filesystem::path& folder, const std::vector<std::string>& words) {
    const std::filesystem::path program = folder / "hostile-worker";
    std::ofstream script(program, std::ios::trunc);
    script << "#!/bin/sh\nexec '" << OSTREL_HOSTILE_WORKER << "'";
    for (const std::string& word : words) {
        std::string quoted;
        for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        script << " '" << quoted << "'";
    }
    script << " \"$@\"\n";
    script.close();
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

} // namespace ostrel::test
