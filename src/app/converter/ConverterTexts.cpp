/*
 * Turns selections, outcomes and progress into the English lines the converter shows. The
 * functions keep no state and work from their arguments alone. Names and extensions taken from
 * files pass through isolatedName before they go into a sentence, so that a right-to-left name
 * does not reorder the words around it. clampedProgress is shared by the title, the bar and the
 * model, which keeps them in agreement on odd progress values.
 */
#include "converter/ConverterTexts.h"

#include "text/BidiIsolation.h"
#include "vocabulary/FileNames.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace ostrel::ConverterTexts {

// Names the extension only when all the files share one. Case is ignored, so a.XYZ and b.xyz count
// as one; a file without an extension adds an empty entry, which leads to the general sentence,
// alone or beside others.
std::string unsupportedFilesMessage(const std::vector<std::filesystem::path>& unsupported) {
    std::vector<std::string> extensions;
    for (const auto& url : unsupported) {
        const std::string extension =
            QString::fromStdString(pathExtension(lastPathComponent(url))).toLower().toStdString();
        if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) {
            extensions.push_back(extension);
        }
    }
    if (extensions.size() == 1 && !extensions.front().empty()) {
        return "Ostrel can't convert ." + isolatedName(extensions.front()) + " files yet.";
    }
    return "Ostrel can't convert these files yet.";
}

std::string tooManyFilesMessage(std::size_t limit) {
    return "Ostrel converts up to " + std::to_string(limit) + " files at a time.";
}

// Files that are all video or all audio cannot clash with each other, so having no offers is put
// down to opening them. Video mixed with audio fails the one-kind test and gets the advice on
// mixed kinds.
std::string noOffersMessage(const std::vector<InputFile>& files, PickRoad road) {
    const bool media = std::any_of(files.begin(), files.end(), [](const InputFile& file) {
        return file.kind == InputKind::video || file.kind == InputKind::audio;
    });
    // front() is read only inside the predicate, which does not run for an empty list.
    const bool oneKind = std::all_of(files.begin(), files.end(),
                                     [&](const InputFile& file) { return file.kind == files.front().kind; });
    if (media && oneKind) {
        return std::string("Ostrel couldn't open ") + (files.size() == 1 ? "this file" : "these files") + ".";
    }
    switch (road) {
    case PickRoad::dropped: return "These can't be converted together. Drop one kind of file at a time.";
    case PickRoad::chosen: return "These can't be converted together. Choose one kind of file at a time.";
    // Neither dropping nor choosing fits this road, so it leaves the switch for the neutral
    // sentence below.
    case PickRoad::given: break;
    }
    return "These can't be converted together: one kind of file at a time.";
}

// With no supported file there is no note, because unsupportedFilesMessage then speaks for the
// whole pick. At most two names are given: four skipped files read as two names "and 2 more".
std::optional<std::string> skippedNote(const std::optional<InputSelection>& selection) {
    if (!selection || selection->unsupported.empty() || selection->files.empty()) return std::nullopt;
    const auto& unsupported = selection->unsupported;
    std::string names = isolatedName(lastPathComponent(unsupported[0]));
    if (unsupported.size() >= 2) names += ", " + isolatedName(lastPathComponent(unsupported[1]));
    const std::string tail =
        unsupported.size() >= 3 ? " and " + std::to_string(unsupported.size() - 2) + " more" : std::string();
    return "Skipped " + names + tail + ": can't convert those yet.";
}

std::string folderDisplayName(const std::filesystem::path& folder) { return lastPathComponent(folder); }

// The order of the tests decides the wording: nothing saved comes first, even if there were
// failures, and counts of saved and failed files come before any file or folder name.
std::string summary(const ConversionOutcome& outcome, const std::optional<ConversionOffer>& runningOffer,
                    const std::function<std::string(const std::filesystem::path&)>& folderName) {
    const auto& saved = outcome.saved;
    if (saved.empty()) return outcome.cancelled ? "Stopped" : "Nothing saved";
    if (!outcome.failures.empty()) {
        return std::to_string(saved.size()) + " saved, " + std::to_string(outcome.failures.size()) + " failed";
    }
    std::string text;
    if (saved.size() == 1) {
        text = "Saved " + isolatedName(lastPathComponent(saved.front()));
    } else {
        const bool pages = runningOffer && runningOffer->conversion.caseOf() == Conversion::Case::pdfPages;
        text = "Saved " + std::to_string(saved.size()) + (pages ? " pages" : " files");
        const std::filesystem::path folder = saved.front().parent_path();
        // The folder is named only if every saved file lies directly in it; otherwise the line
        // stops at the count.
        const bool oneFolder = std::all_of(saved.begin(), saved.end(), [&](const std::filesystem::path& file) {
            return file.parent_path() == folder;
        });
        if (oneFolder) text += " in \u201C" + isolatedName(folderName(folder)) + "\u201D";
    }
    return outcome.cancelled ? "Stopped. " + text : text;
}

// Spells out the first failure and counts the rest: three failures end in "(and 2 more)".
std::optional<std::string> failureLine(const ConversionOutcome& outcome) {
    if (outcome.failures.empty()) return std::nullopt;
    const ConversionFailure& first = outcome.failures.front();
    std::string line = isolatedName(first.fileName) + ": " + first.message;
    if (outcome.failures.size() >= 2) line += " (and " + std::to_string(outcome.failures.size() - 1) + " more)";
    return line;
}

double clampedProgress(double done, int total) {
    // A negative total becomes 0, since std::clamp needs a lower bound no greater than the upper
    // one.
    const double limit = std::max(total, 0);
    // NaN compares false with both bounds, so clamp would let it through to the integer
    // conversions of the callers.
    if (std::isnan(done)) return 0;
    return std::clamp(done, 0.0, limit);
}

std::string workingTitle(double done, int total, const std::optional<ConversionOffer>& runningOffer) {
    const double units = clampedProgress(done, total);
    if (total >= 2) {
        // The whole part of the progress is the number of finished files, and the next one is
        // current: 1.5 of 4 gives 2. At 4 of 4 the sum would be 5, hence the limit.
        const long current = std::min(static_cast<long>(units) + 1, static_cast<long>(total));
        return "Converting " + std::to_string(current) + " of " + std::to_string(total) + "\u2026";
    }
    if (runningOffer && runningOffer->reportsPartialProgress() && units > 0) {
        // Here units is at most 1, so 0.5 reads as 50%. The cap at 99 keeps 100% from showing
        // while the run has yet to finish.
        const long percent = std::min(static_cast<long>(units * 100), 99L);
        return "Converting\u2026 " + std::to_string(percent) + "%";
    }
    return "Converting\u2026";
}

} // namespace ostrel::ConverterTexts
