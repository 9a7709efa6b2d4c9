/*
 * Gives tests a temporary folder and helpers that write and read whole files as exact bytes,
 * without any newline translation.
 */
#pragma once

#include "FolderListing.h"
#include "TemporaryDirectory.h"
#include "base/Bytes.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ostrel::test {

// A fresh folder under the temporary directory, removed with everything in it at the end.
using TempFolder = TemporaryDirectory;

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened leaves the stream failed, so this test after the write
    // catches that too.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline void writeFile(const std::filesystem::path& path, std::string_view text) { writeFile(path, toBytes(text)); }

// A file that cannot be opened reads as empty, without an exception.
inline Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace ostrel::test
