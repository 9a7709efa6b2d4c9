#pragma once

#include "input/InputSelection.h"
#include "vocabulary/ConversionOffer.h"
#include "vocabulary/ConversionOutcome.h"
#include "vocabulary/InputFile.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// How files reached the converter: dropped on the panel, chosen in its dialog, or given on the
// command line or over the session bus (Open With).
enum class PickRoad { dropped, chosen, given };

} // namespace ostrel

namespace ostrel::ConverterTexts {

// The texts the converter shows instead of offers, beside them and after a run. English only;
// numbers are plain decimal integers. The names of files and folders in them are shown as
// isolatedName (text/BidiIsolation.h) makes them.

// When no file of a pick can be converted: "Ostrel can't convert .xyz files yet." when every file
// has the same extension (compared in lower case), otherwise "Ostrel can't convert these files yet.".
std::string unsupportedFilesMessage(const std::vector<std::filesystem::path>& unsupported);

// When one pick brings more files than the converter takes at a time: "Ostrel converts up to 10000
// files at a time."
std::string tooManyFilesMessage(std::size_t limit);

// When the search finds no offer: "Ostrel couldn't open this file." (or "these files") when the
// files are all videos or all sound files, otherwise the advice to drop (or choose, or give) one
// kind at a time, as they came.
std::string noOffersMessage(const std::vector<InputFile>& files, PickRoad road = PickRoad::dropped);

// "Skipped a.key, b.zip and 3 more: can't convert those yet." for a selection with some supported
// and some unsupported files; absent otherwise.
std::optional<std::string> skippedNote(const std::optional<InputSelection>& selection);

// The name the file manager shows for a folder: its last path component ("/" for the root).
std::string folderDisplayName(const std::filesystem::path& folder);

// One line on a finished run: "Saved photo.jpg", "Saved 4 files in “Downloads”", "Stopped",
// "3 saved, 1 failed", … Several saved files are "pages" after a run of PDF pages, else "files".
std::string summary(const ConversionOutcome& outcome, const std::optional<ConversionOffer>& runningOffer,
                    const std::function<std::string(const std::filesystem::path&)>& folderName = folderDisplayName);

// "clip.mov: <message> (and 2 more)" after a run with failures; absent without.
std::optional<std::string> failureLine(const ConversionOutcome& outcome);

// `done` units of `total` made safe to show: a negative total is 0; `done` that is not a number is
// 0, and any other value is kept within 0…total.
double clampedProgress(double done, int total);

// The line over the progress bar: "Converting 2 of 3…" for several units; "Converting… 45%" for one
// unit of a conversion that reports progress within a file, once it has reported some; otherwise
// "Converting…".
std::string workingTitle(double done, int total, const std::optional<ConversionOffer>& runningOffer);

} // namespace ostrel::ConverterTexts
