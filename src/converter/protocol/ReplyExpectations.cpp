/*
 * Keeps each request that waits for an answer, with the most entries its answer's lists may hold,
 * and checks each reply against it. `asked` must record a request before its reply is decoded,
 * since `limits` gives nothing but zeros for an unknown id; `admit` then looks up the decoded
 * reply, compares its content with what was asked and drops the entry. List lengths are bounded
 * through `limits`, while the checks here look at what the entries say.
 */
#include "protocol/ReplyExpectations.h"

#include "base/Overloaded.h"
#include "protocol/WireFormat.h"
#include "vocabulary/FileNames.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

namespace ostrel {

namespace {

// Being marked as not returning, it lets the handlers in `admit` use the pointer they tested right
// after calling it.
[[noreturn]] void mismatch() { throw WireError("an answer of another kind than its request's"); }

bool combinesFiles(const Conversion& conversion) {
    return conversion.caseOf() == Conversion::Case::combinePDF || conversion.caseOf() == Conversion::Case::animatedGIF;
}

// The most pages a PDF of this size can have.
std::size_t mostPages(const InputFile& file) {
    // A file of 8000 bytes allows 1000 pages; one under 8 bytes would give 0 and is counted as one
    // page.
    return static_cast<std::size_t>(std::max<std::int64_t>(1, file.byteCount() / ReplyExpectations::pdfBytesPerPage));
}

// The most files a run can save: none without input, one when the files are combined, the sum of
// the page bounds for PDF pages, otherwise one for each file. Two PDFs of 800 and 80 bytes allow
// 100 + 10 = 110.
std::size_t mostSaved(const WorkerRequest::Run& run) {
    if (run.files.empty()) return 0;
    if (combinesFiles(run.conversion)) return 1;
    if (run.conversion.caseOf() != Conversion::Case::pdfPages) return run.files.size();
    std::size_t pages = 0;
    for (const InputFile& file : run.files) pages += mostPages(file);
    return pages;
}

// A path's text without the slashes that end it; the root stays "/".
std::string withoutTrailingSlashes(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// A path as the output writer joins a folder and a name: the folder (without the slashes that end
// it) and the name after the last slash. Absent when the path has no slash.
std::optional<std::pair<std::string, std::string>> folderAndName(const std::string& path) {
    // `/out/a.png` splits into `/out` and `a.png`, and `/a.png` into `/` and `a.png`.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    // A path right under the root keeps the root's slash.
    std::string folder = withoutTrailingSlashes(path.substr(0, std::max<std::size_t>(slash, 1)));
    return std::pair{std::move(folder), path.substr(slash + 1)};
}

// The folder a file's results go into: the chosen one, or the one that holds it.
std::string outputFolder(const InputFile& file, const OutputDestination& destination) {
    if (const auto& folder = destination.folderURL()) return withoutTrailingSlashes(folder->native());
    const std::filesystem::path parent = file.url.parent_path();
    // A bare file name has no parent, so its results are expected under `.`, written as `./name`.
    // A result path without a slash would not match, as `folderAndName` gives nothing for it.
    return parent.empty() ? std::string(".") : withoutTrailingSlashes(parent.native());
}

// A name the output writer makes from `file`: one entry of a folder, beginning with the file's base
// name (or as much of it as a name shortened to the file system's limit keeps).
bool namedAfter(const std::string& name, const InputFile& file) {
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) return false;
    const std::string base = file.baseName();
    // A base name of 200 bytes is compared on its first 128 only, a shorter one in full. A `name`
    // shorter than that stretch compares unequal and is refused.
    const std::size_t kept = std::min(base.size(), ReplyExpectations::keptBaseBytes);
    return name.compare(0, kept, base, 0, kept) == 0;
}

// Whether the run could have saved `path` for `file`: in its output folder, or for a PDF's pages in a
// folder made there.
bool couldSave(const std::string& path, const InputFile& file, const WorkerRequest::Run& run) {
    const auto parts = folderAndName(path);
    if (!parts || !namedAfter(parts->second, file)) return false;
    const std::string folder = outputFolder(file, run.settings.destination);
    if (parts->first == folder) return true;
    if (run.conversion.caseOf() != Conversion::Case::pdfPages) return false;
    // One folder level more is allowed for PDF pages, and that folder must itself be named after
    // the file. With the base name `report` and the output folder `/out`, both `/out/report.png`
    // and `/out/report/report-1.png` pass, but `/out/other/report-1.png` does not.
    const auto pageFolder = folderAndName(parts->first);
    return pageFolder && pageFolder->first == folder && namedAfter(pageFolder->second, file);
}

// Counts how often each path was asked about and uses up one count for each path returned.
// Supported and unsupported files draw on the same counts, so a path asked about once cannot come
// back in both lists. Paths left over are no error.
void checkSelection(const WorkerRequest::Select& asked, const InputSelection& selection) {
    std::map<std::string, std::size_t> left;
    for (const auto& path : asked.paths) ++left[path.native()];
    const auto take = [&left](const std::filesystem::path& path) {
        const auto found = left.find(path.native());
        if (found == left.end() || found->second == 0) throw WireError("a selection of a path it was not asked about");
        --found->second;
    };
    for (const InputFile& file : selection.files) take(file.url);
    for (const auto& path : selection.unsupported) take(path);
}

void checkOffers(const std::vector<ConversionOffer>& offers) {
    // Built on the first call and kept, as the set of conversions is fixed.
    static const std::unordered_set<Conversion> possible(everyConversion().begin(), everyConversion().end());
    std::unordered_set<Conversion> seen;
    for (const ConversionOffer& offer : offers) {
        if (!possible.contains(offer.conversion)) throw WireError("an offer of a conversion the converter does not make");
        if (!seen.insert(offer.conversion).second) throw WireError("the same offer twice");
    }
}

void checkPicture(const WorkerRequest::Thumbnail& asked, const std::optional<RGBAImage>& picture) {
    // No picture at all is a valid answer; otherwise each side is held to `maxPixels` separately.
    if (picture && (picture->width > asked.maxPixels || picture->height > asked.maxPixels)) {
        throw WireError("a picture larger than asked for");
    }
}

// First refuses input files and repeated paths among the saved ones, then matches the rest to the
// run's files by the kind of conversion, and last checks the names in the failures. Paths are
// compared as text, so two spellings of one path count as different.
void checkOutcome(const WorkerRequest::Run& run, const ConversionOutcome& outcome) {
    std::set<std::string> inputs;
    std::set<std::string> names;
    for (const InputFile& file : run.files) {
        inputs.insert(file.url.native());
        names.insert(lastPathComponent(file.url));
    }
    std::set<std::string> saved;
    for (const auto& path : outcome.saved) {
        if (inputs.contains(path.native())) throw WireError("one of the run's own files as saved");
        if (!saved.insert(path.native()).second) throw WireError("the same file saved twice");
    }
    if (combinesFiles(run.conversion)) {
        // The combined file takes its folder and name from the first file of the run, so the order
        // of `run.files` matters here.
        if (!outcome.saved.empty() && !couldSave(outcome.saved.front().native(), run.files.front(), run)) {
            throw WireError("a saved file the run could not have written");
        }
    } else if (run.conversion.caseOf() == Conversion::Case::pdfPages) {
        for (const auto& path : outcome.saved) {
            // Pages are not tied to the order of the files: a path passes when at least one PDF of
            // the run could have produced it.
            const bool possible = std::any_of(run.files.begin(), run.files.end(),
                                              [&](const InputFile& file) { return couldSave(path.native(), file, run); });
            if (!possible) throw WireError("a saved file the run could not have written");
        }
    } else {
        // One file for each file, in their order: each saved file comes from a later file than the one
        // before it.
        std::size_t next = 0;
        // A file that saved nothing is skipped. With files a, b, c and results for a and c, `next`
        // goes from 0 to 1, passes over b and ends at 3. Taking the earliest file that fits leaves
        // the most files for the results that follow.
        for (const auto& path : outcome.saved) {
            while (next < run.files.size() && !couldSave(path.native(), run.files[next], run)) ++next;
            if (next == run.files.size()) throw WireError("a saved file the run could not have written");
            ++next;
        }
    }
    // A failure carries only a file name, so it is compared with last path components and not with
    // whole paths.
    for (const ConversionFailure& failure : outcome.failures) {
        if (!names.contains(failure.fileName)) throw WireError("a failure of a file the run did not have");
    }
}

} // namespace

void ReplyExpectations::asked(const WorkerRequest& request) {
    ReplyLimits limits = ReplyLimits::none();
    std::visit(Overloaded{
                   [&](const WorkerRequest::Select& select) { limits.selected = select.paths.size(); },
                   [&](const WorkerRequest::Offers&) { limits.offers = everyConversion().size(); },
                   [&](const WorkerRequest::Thumbnail&) {},
                   [&](const WorkerRequest::Run& run) {
                       limits.saved = mostSaved(run);
                       // Three files combined into one allow four failures: one for each file and
                       // one for the combined result.
                       limits.failures = run.files.size() + (combinesFiles(run.conversion) ? 1 : 0);
                   },
                   [&](const WorkerRequest::Cancel&) {},
               },
               request.body);
    // Returning before the insertion keeps a cancellation from replacing a request that waits
    // under the same id.
    if (std::holds_alternative<WorkerRequest::Cancel>(request.body)) return;
    // Asking again under an id still in use replaces the earlier request and its limits.
    waiting_.insert_or_assign(request.id, Waiting{request.body, limits});
}

ReplyLimits ReplyExpectations::limits(std::uint64_t id) const {
    const auto found = waiting_.find(id);
    return found == waiting_.end() ? ReplyLimits::none() : found->second.limits;
}

bool ReplyExpectations::admit(const WorkerReply& reply) {
    const auto found = waiting_.find(reply.id);
    // Handled before the missing entry is treated as an error, so progress that comes after its
    // run was answered is ignored instead of ending in a throw. Progress leaves the run waiting.
    if (std::holds_alternative<WorkerReply::Progress>(reply.body)) {
        return found != waiting_.end() && std::holds_alternative<WorkerRequest::Run>(found->second.request);
    }
    if (found == waiting_.end()) throw WireError("an answer to no request waiting for one");
    const WorkerRequest::Body& request = found->second.request;
    // The visit needs a handler for each kind of reply, so `Progress` has an empty one though it
    // has already returned above.
    std::visit(Overloaded{
                   [&](const WorkerReply::Ready&) { throw WireError("a second greeting"); },
                   [&](const WorkerReply::Selection& answer) {
                       const auto* select = std::get_if<WorkerRequest::Select>(&request);
                       if (!select) mismatch();
                       checkSelection(*select, answer.selection);
                   },
                   [&](const WorkerReply::Offers& answer) {
                       if (!std::holds_alternative<WorkerRequest::Offers>(request)) mismatch();
                       checkOffers(answer.offers);
                   },
                   [&](const WorkerReply::Thumbnail& answer) {
                       const auto* thumbnail = std::get_if<WorkerRequest::Thumbnail>(&request);
                       if (!thumbnail) mismatch();
                       checkPicture(*thumbnail, answer.picture);
                   },
                   [&](const WorkerReply::Progress&) {},
                   [&](const WorkerReply::Outcome& answer) {
                       const auto* run = std::get_if<WorkerRequest::Run>(&request);
                       if (!run) mismatch();
                       checkOutcome(*run, answer.outcome);
                   },
               },
               reply.body);
    // Erased last, because `request` refers into this entry. A reply that throws leaves its
    // request waiting.
    waiting_.erase(found);
    return true;
}

} // namespace ostrel
