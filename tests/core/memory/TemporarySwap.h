#pragma once

// A swap file enabled for one test and removed afterwards, whatever happens to the test: the object
// turns it off and deletes it when it goes away, and a small guard process started before the swap is
// enabled does the same as soon as the test process ends, should it crash or be killed first. Swap
// files left behind by an earlier run whose process is gone are turned off before a new one is made.
// Needs root; where the system refuses (no privilege, a container, a file system without swap files)
// nothing is left behind and failure() says why.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::test {

class TemporarySwap {
public:
    TemporarySwap(const std::filesystem::path& folder, std::size_t bytes);
    ~TemporarySwap();
    TemporarySwap(const TemporarySwap&) = delete;
    TemporarySwap& operator=(const TemporarySwap&) = delete;

    bool active() const { return active_; }
    const std::string& failure() const { return failure_; }

    // Turns the swap off and deletes the file; true when no swap of ours is left enabled.
    bool remove();

    // Turns off and deletes the swap files of earlier runs whose process has ended.
    static void removeLeftovers();

private:
    void fail(std::string why);

    std::filesystem::path file_;
    bool active_ = false;
    std::string failure_;
};

// What running a program gave: its exit status (-1 when it could not run) and its output.
struct ToolResult {
    int status = -1;
    std::string output;
};

// Runs a system tool (looked up in the sbin and bin folders) with its arguments, no shell involved.
ToolResult runTool(const std::string& name, const std::vector<std::string>& arguments);

} // namespace ostrel::test
