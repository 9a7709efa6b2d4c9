#pragma once

#include "document/ChildProcess.h"
#include "document/OfficeConverter.h"
#include "output/FileURL.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// LibreOffice as an independent reader and writer of documents in tests. Tests that need it skip,
// with a message, where it is not installed.
#define OSTREL_REQUIRE_LIBREOFFICE()                                                               \
    do {                                                                                           \
        if (!::ostrel::OfficeConverter::findProgram()) GTEST_SKIP() << "LibreOffice is not installed"; \
    } while (false)

// Converts `file` with LibreOffice (a profile of its own in `work`) to `filter` ("txt:Text (encoded):UTF8",
// "doc:MS Word 97", "pdf"), reading it with `inputFilter` when one is given ("HTML (StarWriter)" reads
// HTML as a text document); the result is `work`/out/<file's stem>.<extension>, absent when none came.
inline std::optional<std::filesystem::path> convertWithLibreOffice(const std::filesystem::path& file,
                                                                   const std::string& filter,
                                                                   const std::string& extension,
                                                                   const std::filesystem::path& work,
                                                                   const std::string& inputFilter = "") {
    const auto program = OfficeConverter::findProgram();
    if (!program) return std::nullopt;
    const std::filesystem::path out = work / "out";
    std::vector<std::string> arguments{"-env:UserInstallation=" + fileURLString(work / "profile"), "--headless",
                                       "--norestore"};
    if (!inputFilter.empty()) arguments.push_back("--infilter=" + inputFilter);
    for (const std::string& argument : {std::string("--convert-to"), filter, std::string("--outdir"), out.string(),
                                        file.string()}) {
        arguments.push_back(argument);
    }
    const auto result = ChildProcess::run(*program, arguments, std::chrono::seconds(120), {});
    const std::filesystem::path converted = out / (file.stem().string() + "." + extension);
    if (result.ending != ChildProcess::Ending::exited || !std::filesystem::exists(converted)) return std::nullopt;
    return converted;
}

} // namespace ostrel::test
