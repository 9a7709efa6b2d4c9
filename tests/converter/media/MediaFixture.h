#pragma once

#include "MediaClips.h"
#include "MediaProbe.h"
#include "TempFolder.h"
#include "registry/Progress.h"
#include "vocabulary/ConversionFailure.h"
#include "vocabulary/InputFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Failures in test messages as their file name and text.
inline void PrintTo(const ConversionFailure& failure, std::ostream* out) {
    *out << failure.fileName << ": " << failure.message;
}

} // namespace ostrel

namespace ostrel::test {

// Clips written in a fresh folder and detected as the converter's callers detect them, a private
// temporary folder (TMPDIR) to see what an export leaves behind, and a record of progress.
class MediaFixture : public ::testing::Test {
protected:
    TempFolder folder;
    TempFolder scratch;
    std::mutex progressLock;
    std::vector<std::pair<double, int>> progressCalls;
    std::vector<double> fractions;

    void SetUp() override {
        if (const char* old = std::getenv("TMPDIR")) oldTemp_ = old;
        ::setenv("TMPDIR", scratch.path().c_str(), 1);
    }
    void TearDown() override {
        if (oldTemp_) {
            ::setenv("TMPDIR", oldTemp_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

    ProgressCallback recorder() {
        return [this](double done, int total) {
            std::lock_guard lock(progressLock);
            progressCalls.emplace_back(done, total);
        };
    }

    FractionCallback fractionRecorder() {
        return [this](double fraction) {
            std::lock_guard lock(progressLock);
            fractions.push_back(fraction);
        };
    }

    InputFile clip(const std::string& name, const ClipSpec& spec) {
        writeClip(folder / name, spec);
        return asInput(folder / name);
    }

    InputFile file(const std::string& name, std::string_view content) {
        writeFile(folder / name, content);
        return asInput(folder / name);
    }

    static InputFile asInput(const std::filesystem::path& path) {
        auto detected = InputFile::detect(path);
        EXPECT_TRUE(detected) << path;
        return detected.value_or(InputFile{path, InputKind::video, "public.data"});
    }

    // The names in the clips' folder.
    std::set<std::string> names() const { return listFolder(folder.path()); }

    // True when nothing is left in the temporary folder.
    bool scratchIsEmpty() const { return listFolder(scratch.path()).empty(); }

private:
    std::optional<std::string> oldTemp_;
};

} // namespace ostrel::test
