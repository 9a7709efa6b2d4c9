#pragma once

#include "document/ChildProcess.h"
#include "document/OfficeConverter.h"
#include "output/FileURL.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrel::test {

// LibreOffice as an independent reader and writer of documents in tests. Tests that need it skip,
// with a message, where it is not installed.
#define OSTREL_REQUIRE_LIBREOFFICE()                                                               \
    do {                                                                                           \
        if (!::ostrel::OfficeConverter::findProgram()) GTEST_SKIP() << "LibreOffice is not installed"; \
    } while (false)

// Converts `file` with LibreOffice (a profile of its own in `work`) to `filter` ("txt:Text (encoded):UTF8",
// "doc:MS Word 97", "pdf"); the result is `work`/out/<file's stem>.<extension>, absent when none came.
inline std::optional<std::filesystem::path> convertWithLibreOffice(const std::filesystem::path& file,
                                                                   const std::string& filter,
                                                                   const std::string& extension,
                                                                   const std::filesystem::path& work) {
    const auto program = OfficeConverter::findProgram();
    if (!program) return std::nullopt;
    const std::filesystem::path out = work / "out";
    const auto result = ChildProcess::run(
        *program,
        {"-env:UserInstallation=" + fileURLString(work / "profile"), "--headless", "--norestore", "--convert-to",
         filter, "--outdir", out.string(), file.string()},
        std::chrono::seconds(120), {});
    const std::filesystem::path converted = out / (file.stem().string() + "." + extension);
    if (result.ending != ChildProcess::Ending::exited || !std::filesystem::exists(converted)) return std::nullopt;
    return converted;
}

} // namespace ostrel::test
