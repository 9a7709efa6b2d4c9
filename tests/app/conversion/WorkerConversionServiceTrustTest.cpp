// The tray believes its converter process only as far as a request could have been answered: a
// hostile process in place of ostrel-convert (HostileWorker.cpp) answers with more offers, files or
// saved files than the request could produce, or with saved files outside the run's folder; the
// answer is refused, the process ended, and the request ends as it does for a file that cannot be read.
#include "conversion/WorkerConversionService.h"

#include "ChildProcesses.h"
#include "HostileWorkerProgram.h"
#include "PictureRecipe.h"
#include "TemporaryDirectory.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

// Each played answer gets a service of its own, so a process refused in one case has no part in
// the next. The folder is temporary, and everything the tests name lies somewhere below it.
class WorkerConversionServiceTrustTest : public ::testing::Test {
protected:
    // Only the folder is made here. photo.jpg is never written: the played process answers from
    // its words, so its path is enough. Tests that do write files need the folder first, since an
    // output stream does not create it.
    void SetUp() override { std::filesystem::create_directory(pictures); }

    // The words in `play` choose what the process answers, whatever it is asked. The limits are
    // the machine's own, the same as for the real converter in the last test.
    std::unique_ptr<WorkerConversionService> service(const std::vector<std::string>& play) {
        return std::make_unique<WorkerConversionService>(WorkerConversionService::Options{
            .program = hostileWorker(folder.path(), play), .limits = WorkerConversionService::machineLimits()});
    }

    // Runs `conversion` of `file` with a process playing `play`; the pid of the process that ran it.
    std::pair<ConversionOutcome, pid_t> run(const std::vector<std::string>& play, const Conversion& conversion,
                                            const InputFile& file) {
        auto converter = service(play);
        // Empty until the callback has run, which tells "no answer yet" from an answer with
        // nothing in it.
        std::optional<ConversionOutcome> outcome;
        auto task = converter->run(conversion, {file}, ConversionSettings{}, [](double, int) {},
                                   [&](ConversionOutcome made) { outcome = std::move(made); });
        // Read before the wait: by the time the outcome is there, a refused process may already
        // have been ended and leave no pid to ask for. -1 means that no process was running.
        const pid_t pid = converter->workerPid().value_or(-1);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one
        // to return. After a timeout the caller gets an empty outcome, which fails its own checks.
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 60s));
        return {outcome.value_or(ConversionOutcome{}), pid};
    }

    TemporaryDirectory folder;
    // Members are initialised in the order they are declared: the folder, then this path made from
    // it, then the photo made from this path. Moving one above what it is made from would read an
    // object not yet built.
    const std::filesystem::path pictures = folder.path() / "pictures";
    const InputFile photo{pictures / "photo.jpg", InputKind::image, "public.jpeg"};
};

// One photo converted to PNG with default settings can give exactly one file, pictures/photo.png.
// Every other case breaks that in one way: another place, another name, the original itself, or
// too many files.
TEST_F(WorkerConversionServiceTrustTest, ARunSavesOnlyWhatItCouldHaveWrittenInItsFolder) {
    // An absolute path one level above the pictures folder, so it shares a parent with that folder
    // but is not in it.
    const std::string secret = (folder.path() / "secret.png").string();
    struct Case {
        const char* what;
        std::vector<std::string> play;
        bool believed;
        std::string reason;  // why it is not
    };
    // "../photo.png" has the right name but resolves to the folder above pictures, so the name
    // alone does not decide. In the case of two files the first is the very one believed on its
    // own, yet the whole answer is refused: nothing of it is kept.
    const std::vector<Case> cases{
        {"the file it was asked for", {"saved", "photo.png"}, true, ""},
        {"a file outside the output folder", {"saved", secret}, false, "could not have written"},
        {"a way out of the output folder", {"saved", "../photo.png"}, false, "could not have written"},
        {"another file of its folder", {"saved", "secret.png"}, false, "could not have written"},
        {"the picked file itself", {"saved", "photo.jpg"}, false, "own files"},
        {"two files of one", {"saved", "photo.png", "photo (1).png"}, false, "more saved files"},
        {"200,000 files of one", {"saved-many", "200000"}, false, "more saved files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [outcome, worker] = run(c.play, Conversion::convert(ImageFormat::png), photo);
        // Lambdas could not capture a structured binding before C++20, so the one below captures
        // this plain variable.
        const pid_t pid = worker;
        if (c.believed) {
            EXPECT_EQ(outcome.saved, std::vector<std::filesystem::path>{pictures / "photo.png"});
            EXPECT_TRUE(outcome.failures.empty());
            continue;
        }
        EXPECT_TRUE(outcome.saved.empty()) << "nothing goes to the clipboard or the history";
        // ASSERT, since the lines below index the first failure.
        ASSERT_EQ(outcome.failures.size(), 1u);
        // Equality here covers the name and the message the user sees. The detail, which the
        // expected value leaves out, is checked on the next line.
        EXPECT_EQ(outcome.failures[0], (ConversionFailure{"photo.jpg", "Ostrel couldn't read this image."}));
        // `reason` is only a part of the detail, so the rest of that text may change freely. It
        // tells which rule refused the answer, which the user's message does not.
        EXPECT_NE(outcome.failures[0].detail.find(c.reason), std::string::npos) << outcome.failures[0].detail;
        EXPECT_TRUE(waitUntil([pid] { return processIsGone(pid); }, 10s)) << "a process that lies is ended";
    }
}

// The limit comes from the file's size: 800 bytes for 100 pages is 8 bytes a page. The test stands
// on both sides of it, with 100 pages believed and 101 refused.
TEST_F(WorkerConversionServiceTrustTest, APDFsPagesAreNoMoreThanItsSizeCanHoldAndLieInOneFolderBesideIt) {
    // 800 bytes: at most 100 pages.
    const InputFile pdf{pictures / "report.pdf", InputKind::pdf, "com.adobe.pdf"};
    // The content is no real PDF; only its length counts. The stream is a temporary, so the file
    // is written out and closed at the end of this statement, before its size matters.
    std::ofstream(pdf.url) << std::string(800, '%');
    const auto [pages, pid] = run({"pages", "100"}, Conversion::pdfPages(ImageFormat::png), pdf);
    // ASSERT keeps back() from being called on an empty list.
    ASSERT_EQ(pages.saved.size(), 100u);
    EXPECT_EQ(pages.saved.back(), pictures / "report" / "report 100.png");
    const auto [tooMany, tooManyPid] = run({"pages", "101"}, Conversion::pdfPages(ImageFormat::png), pdf);
    EXPECT_TRUE(tooMany.saved.empty());
    ASSERT_EQ(tooMany.failures.size(), 1u);
    // The same refusal reads differently for a PDF than for an image, because the message follows
    // the kind of file.
    EXPECT_EQ(tooMany.failures[0], (ConversionFailure{"report.pdf", "Ostrel couldn't open this PDF."}));
}

// Offers are limited by the number of conversions there are, selections by the number of files
// picked. A refusal still arrives through the ordinary callback, as no offers or as an unsupported
// file; the callback for an unavailable converter fails the test.
TEST_F(WorkerConversionServiceTrustTest, OffersAndSelectionsBeyondWhatTheRequestCouldProduceAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::string> play;
        // 0 also marks the case as refused, and then the process must end.
        std::size_t believed;  // what is told: offers, or files selected
    };
    // The limit is taken from everyConversion() and not written as a number, so these cases follow
    // when a conversion is added: with N conversions, N offers pass and N + 1 do not.
    const std::vector<Case> offerCases{
        {"every conversion the converter makes", {"offers", std::to_string(everyConversion().size())}, everyConversion().size()},
        {"one more than the converter makes", {"offers", std::to_string(everyConversion().size() + 1)}, 0},
        {"2,000 offers", {"offers", "2000"}, 0},
    };
    for (const Case& c : offerCases) {
        SCOPED_TRACE(c.what);
        auto converter = service(c.play);
        std::optional<std::vector<ConversionOffer>> offers;
        auto task = converter->offers(
            {photo}, [&](std::vector<ConversionOffer> found) { offers = std::move(found); },
            [](const ConverterUnavailable& why) { ADD_FAILURE() << why.message(); });
        const pid_t pid = converter->workerPid().value_or(-1);
        // Leaves the whole test on a timeout, as the next line reads the optional.
        ASSERT_TRUE(waitUntil([&] { return offers.has_value(); }, 60s));
        EXPECT_EQ(offers->size(), c.believed);
        if (c.believed == 0) {
            // The service is still alive here, so the process must end because of its answer and
            // not because the service was destroyed.
            EXPECT_TRUE(waitUntil([pid] { return processIsGone(pid); }, 10s));
        }
    }

    // One path is picked, so one file is the most a selection can hold. Naming the same file twice
    // already exceeds it.
    const std::vector<Case> selectionCases{
        {"the file picked", {"selection", "1"}, 1},
        {"the file picked twice", {"selection", "2"}, 0},
        {"100,000 pictures of one file", {"selection", "100000"}, 0},
    };
    for (const Case& c : selectionCases) {
        SCOPED_TRACE(c.what);
        auto converter = service(c.play);
        std::optional<InputSelection> selection;
        auto task = converter->select(
            {photo.url}, [&](InputSelection made) { selection = std::move(made); },
            [](const ConverterUnavailable& why) { ADD_FAILURE() << why.message(); });
        const pid_t pid = converter->workerPid().value_or(-1);
        ASSERT_TRUE(waitUntil([&] { return selection.has_value(); }, 60s));
        EXPECT_EQ(selection->files.size(), c.believed);
        if (c.believed == 0) {
            // The picked file is not lost with the refused answer: it moves to the unsupported
            // ones.
            EXPECT_EQ(selection->unsupported, std::vector<std::filesystem::path>{photo.url}) << "as a file it cannot read";
            EXPECT_TRUE(waitUntil([pid] { return processIsGone(pid); }, 10s));
        }
    }
}

// The other side of the tests above: the limits must not be so tight that a real answer is
// refused.
TEST_F(WorkerConversionServiceTrustTest, TheConvertersOwnAnswersAreBelieved) {
    // ostrel-convert itself: pictures combined into a PDF in a chosen folder, that PDF's pages into a
    // folder beside it.
    std::vector<InputFile> drawn;
    // The order matters: the combined PDF takes its name from the first picture, a.png, and
    // becomes a.pdf.
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        writePicture(pictures / name, {.suffix = ".png", .width = 30, .height = 20});
        drawn.push_back({pictures / name, InputKind::image, "public.png"});
    }
    const std::filesystem::path chosen = folder.path() / "chosen";
    std::filesystem::create_directory(chosen);
    WorkerConversionService converter({.program = OSTREL_CONVERT_PROGRAM, .limits = WorkerConversionService::machineLimits()});
    const auto convert = [&](const Conversion& conversion, std::vector<InputFile> files, const ConversionSettings& settings) {
        std::optional<ConversionOutcome> outcome;
        auto task = converter.run(conversion, std::move(files), settings, [](double, int) {},
                                  [&](ConversionOutcome made) { outcome = std::move(made); });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 60s));
        return outcome.value_or(ConversionOutcome{});
    };
    ConversionSettings toChosen;
    // The slash at the end spells the folder differently from the parent of the saved file. The
    // file must still count as lying inside it.
    toChosen.destination = OutputDestination::folder(chosen.string() + "/");
    const ConversionOutcome combined = convert(Conversion::combinePDF(), drawn, toChosen);
    ASSERT_EQ(combined.saved, std::vector<std::filesystem::path>{chosen / "a.pdf"});
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(combined.failures.empty()) << combined.failures.front().detail;

    const ConversionOutcome pages =
        convert(Conversion::pdfPages(ImageFormat::png), {{chosen / "a.pdf", InputKind::pdf, "com.adobe.pdf"}}, {});
    EXPECT_TRUE(pages.failures.empty()) << pages.failures.front().detail;
    // Three pictures made three pages, numbered in page order, in a folder named after the PDF.
    EXPECT_EQ(pages.saved, (std::vector<std::filesystem::path>{chosen / "a" / "a 01.png", chosen / "a" / "a 02.png",
                                                               chosen / "a" / "a 03.png"}));
}

} // namespace
} // namespace ostrel::test
