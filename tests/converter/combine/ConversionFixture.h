/*
 * Turns bytes or a picture recipe into a detected input file in a folder fresh for each test, and
 * records the progress a run reports. The folder has to outlive any use of the inputs, which refer
 * to files in it.
 */
#pragma once

#include "PictureRecipe.h"
#include "UnusualPictures.h"
#include "TempFolder.h"
#include "registry/Progress.h"
#include "vocabulary/ConversionOutcome.h"
#include "vocabulary/InputFile.h"

#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

namespace ostrel::test {

// Files made in a fresh folder, detected as the converter's callers detect them, and a record of
// the progress a run reports.
class ConversionFixture : public ::testing::Test {
protected:
    TempFolder folder;
    // Guards the list below, because reports may come from other threads.
    std::mutex progressLock;
    std::vector<std::pair<double, int>> progressCalls;

    ProgressCallback recorder() {
        return [this](double done, int total) {
            std::lock_guard lock(progressLock);
            progressCalls.emplace_back(done, total);
        };
    }

    InputFile input(const std::string& name, const Bytes& bytes) {
        writeFile(folder / name, bytes);
        return asInput(folder / name);
    }

    InputFile picture(const std::string& name, PictureRecipe spec) {
        const auto dot = name.rfind('.');
        // Takes the part from the last dot, so "a.b.png" gives ".png". The name must contain a
        // dot, or substr throws.
        spec.suffix = name.substr(dot);
        return input(name, makePicture(spec));
    }

    static InputFile asInput(const std::filesystem::path& path) {
        auto detected = InputFile::detect(path);
        EXPECT_TRUE(detected) << path;
        // A failed detection marks the test as failed but still returns a usable value, so the
        // caller can go on.
        return detected.value_or(InputFile{path, InputKind::image, "public.data"});
    }

    static std::vector<std::pair<double, int>> steps(std::initializer_list<double> done, int total) {
        std::vector<std::pair<double, int>> result;
        for (double d : done) result.emplace_back(d, total);
        return result;
    }
};

} // namespace ostrel::test
