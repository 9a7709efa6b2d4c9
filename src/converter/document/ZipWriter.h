#pragma once

#include "base/Bytes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

// Builds a ZIP archive in memory: entries in the order added, each compressed with deflate.
class ZipWriter {
public:
    void add(std::string name, std::string_view content);

    // The archive's bytes; absent entries make an empty archive. Throws std::runtime_error when libzip
    // fails.
    Bytes finish() const;

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

} // namespace ostrel
