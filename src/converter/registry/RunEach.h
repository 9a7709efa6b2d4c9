#pragma once

#include "registry/Progress.h"
#include "vocabulary/ConversionOutcome.h"
#include "vocabulary/InputFile.h"

#include <filesystem>
#include <functional>
#include <stop_token>
#include <vector>

namespace ostrel {

// Converts one file and returns the file it wrote. It throws a ConversionError (or any other
// exception) when the file fails, and CancellationError when it noticed that the run was cancelled.
// It may report how much of the file is done through the fraction callback, also from other threads
// and after returning; what it reports after returning is dropped.
using FileBody = std::function<std::filesystem::path(const InputFile& file, const FractionCallback& fraction)>;

// Runs `body` on each file in order, one after another. Progress starts at (0, n), moves within a
// file as the body reports fractions (clamped to 0…1), and reaches (i + 1, n) when file i is done,
// whether it was written or failed. Reports reach `progress` one at a time and never move back: a
// fraction below what was already reported is dropped, and so is every fraction of a file that is
// done. A failure is recorded and the run goes on. Before each file the
// run stops if `stop` was requested; a body that throws CancellationError stops it too, without a
// failure or a further progress report. Files already written stay written and listed.
ConversionOutcome runEach(const std::vector<InputFile>& files, const ProgressCallback& progress,
                          const FileBody& body, std::stop_token stop);

} // namespace ostrel
