/*
 * Checks how far a converter process's replies are believed. The fixture registers a fixed table
 * of requests, then passes replies through encoding, decoding within the limits of their request,
 * and admission; a reply is accepted, dropped with false, or refused with a `WireError`. One test
 * goes through single replies of each kind, another through the order of several replies to the
 * same requests. The last leaves the fixture aside and gives the decoder its limits directly.
 */
#include "protocol/ReplyExpectations.h"

#include "TemporaryDirectory.h"
#include "protocol/WireFormat.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel {
namespace {

using Paths = std::vector<std::filesystem::path>;

// Folder and name both matter: a run on this file may save `/p/photo.png` but not `/p/secret.png`.
// No test creates `/p`, so these paths serve purely as names.
const InputFile photo{"/p/photo.jpg", InputKind::image, "public.jpeg"};
const InputFile other{"/p/other.jpg", InputKind::image, "public.jpeg"};

WorkerReply saving(std::uint64_t id, Paths saved, std::vector<ConversionFailure> failures = {}) {
    ConversionOutcome outcome;
    outcome.saved = std::move(saved);
    outcome.failures = std::move(failures);
    return {id, WorkerReply::Outcome{std::move(outcome)}};
}

// Group and title are the same for each offer, so the cases differ in their conversions alone.
WorkerReply offering(std::uint64_t id, const std::vector<Conversion>& conversions) {
    WorkerReply::Offers offers;
    for (const Conversion& conversion : conversions) offers.offers.emplace_back(conversion, OfferGroup::to, "Offer");
    return {id, std::move(offers)};
}

// Four bytes a pixel, so the buffer always fits the stated sides: 80 by 40 gives 12,800 bytes. A
// refusal is then about the size asked for, not about missing pixels.
WorkerReply picture(std::uint64_t id, int width, int height) {
    RGBAImage image{width, height, Bytes(static_cast<std::size_t>(width * height * 4))};
    return {id, WorkerReply::Thumbnail{std::move(image)}};
}

WorkerReply selecting(std::uint64_t id, std::vector<InputFile> files, Paths unsupported) {
    InputSelection selection;
    selection.files = std::move(files);
    selection.unsupported = std::move(unsupported);
    return {id, WorkerReply::Selection{std::move(selection)}};
}

class ReplyExpectationsTest : public ::testing::Test {
protected:
    // Asks every request of the table, each under its own number.
    void SetUp() override {
        std::ofstream(pdf.url) << std::string(80, '%');  // at most 10 pages
        ConversionSettings chosen;
        chosen.destination = OutputDestination::folder("/out/");
        // The order is tied to the constants below, since a request's number is its index plus
        // one: `select` is 1 and `runOfLongName` is 9. A request put in the middle shifts the
        // numbers of those after it.
        const std::vector<WorkerRequest::Body> requests{
            WorkerRequest::Select{{"/p/a.png", "/p/b.txt", "/p/a.png"}},
            WorkerRequest::Offers{{photo}},
            WorkerRequest::Thumbnail{photo, 80},
            WorkerRequest::Run{Conversion::convert(ImageFormat::png), {photo}, {}},
            WorkerRequest::Run{Conversion::convert(ImageFormat::png), {photo}, chosen},
            WorkerRequest::Run{Conversion::combinePDF(), {photo, other}, {}},
            WorkerRequest::Run{Conversion::pdfPages(ImageFormat::png), {pdf}, {}},
            WorkerRequest::Run{Conversion::convert(ImageFormat::png), {photo, other}, {}},
            WorkerRequest::Run{Conversion::convert(ImageFormat::png), {longName}, {}},
        };
        for (std::size_t i = 0; i < requests.size(); ++i) expected.asked({i + 1, requests[i]});
    }

    // Reads `reply` as the tray does: decoded within its request's limits, then admitted.
    bool receive(const WorkerReply& reply) {
        // The limits are looked up by the reply's own number while it is decoded, so an overlong
        // list can be refused before `admit` sees it. An exception from either step reaches the
        // caller; false means the reply was dropped.
        const WorkerReply read =
            decodeReply(encodeReply(reply), [this](std::uint64_t id) { return expected.limits(id); });
        return expected.admit(read);
    }

    // Constants of the requests asked in SetUp.
    static constexpr std::uint64_t select = 1, offers = 2, thumbnail = 3, run = 4, runToFolder = 5, combine = 6,
                                   pages = 7, runOfTwo = 8, runOfLongName = 9;

    // Has to stay above `pdf`, whose path is built from it; members are initialised in the order
    // of their declaration.
    test::TemporaryDirectory folder;
    const InputFile pdf{folder.path() / "report.pdf", InputKind::pdf, "com.adobe.pdf"};
    // A name of 200 letters, long enough that a saved file may carry a shortened form of it.
    const InputFile longName{"/p/" + std::string(200, 'x') + ".jpg", InputKind::image, "public.jpeg"};
    ReplyExpectations expected;
};

TEST_F(ReplyExpectationsTest, AnAnswerIsBelievedOnlyAsFarAsItsRequestCouldHaveProducedIt) {
    const std::string pages10 = (folder.path() / "report").string();
    // The pages of one PDF go into a folder with its name, and repeat that name in their own: page
    // 3 is `report/report 3.png` inside the temporary folder.
    const auto page = [&](int n) { return std::filesystem::path(pages10) / ("report " + std::to_string(n) + ".png"); };
    Paths tenPages;
    for (int n = 1; n <= 10; ++n) tenPages.push_back(page(n));
    // One page over what the 80 bytes written in `SetUp` allow. The extra page is named correctly,
    // so its number is all that can be held against it.
    Paths elevenPages = tenPages;
    elevenPages.push_back(page(11));
    // Used with two more letters for a shortened name of 130, which is believed; a cut to 100 is
    // not.
    const std::string x128(128, 'x');

    // `refusal` is a part of the expected error text, so a case passes only if the reply is
    // refused for the intended reason and not for some other fault.
    struct Case {
        const char* what;
        WorkerReply reply;
        std::string refusal;  // empty: believed
    };
    // The selection request named `a.png` twice and `b.txt` once. So `a.png` may come back twice,
    // as a file and as unsupported, while a second `b.txt` is refused although two entries are
    // fewer than three; four entries fail by their number. In the combining run, two files allow
    // three failures, one for each and one for the whole, which is reported under the first file's
    // name. Its fourth failure is one too many.
    const std::vector<Case> cases{
        // Selections
        {"a selection of the paths asked about", selecting(select, {{"/p/a.png", InputKind::image, "public.png"}}, {"/p/b.txt"}), ""},
        {"a path as often as it was asked about", selecting(select, {{"/p/a.png", InputKind::image, "public.png"}}, {"/p/a.png", "/p/b.txt"}), ""},
        {"a path more often", selecting(select, {}, {"/p/b.txt", "/p/b.txt"}), "not asked about"},
        {"a path not asked about", selecting(select, {}, {"/p/c.png"}), "not asked about"},
        {"more entries than paths asked about", selecting(select, {}, {"/p/a.png", "/p/b.txt", "/p/a.png", "/p/a.png"}), "more files"},
        {"an answer of another kind", offering(select, {}), "another kind"},
        // Offers
        {"every conversion once", offering(offers, everyConversion()), ""},
        {"a conversion twice", offering(offers, {Conversion::convert(ImageFormat::png), Conversion::convert(ImageFormat::png)}), "twice"},
        {"a size limit the converter does not offer", offering(offers, {Conversion::fitUnder(SizeLimit{123})}), "does not make"},
        // Pictures
        {"a picture of the size asked for", picture(thumbnail, 80, 40), ""},
        {"no picture", {thumbnail, WorkerReply::Thumbnail{std::nullopt}}, ""},
        {"a picture larger than asked for", picture(thumbnail, 40, 81), "larger"},
        // Runs, file by file
        {"the file beside its original", saving(run, {"/p/photo.png"}), ""},
        {"a failure of its file", saving(run, {}, {{"photo.jpg", "Ostrel couldn't read this image."}}), ""},
        {"a file in another folder", saving(run, {"/home/me/photo.png"}), "could not have written"},
        {"a file in a folder inside it", saving(run, {"/p/photo/photo.png"}), "could not have written"},
        {"a file by a way out of it", saving(run, {"/p/../photo.png"}), "could not have written"},
        {"a file named after no file of the run", saving(run, {"/p/secret.png"}), "could not have written"},
        {"the folder itself", saving(run, {"/p/"}), "could not have written"},
        {"the folder by its dot", saving(run, {"/p/."}), "could not have written"},
        {"the original", saving(run, {"/p/photo.jpg"}), "own files"},
        {"two files for one", saving(run, {"/p/photo.png", "/p/photo (1).png"}), "more saved files"},
        {"a failure of another file", saving(run, {}, {{"other.jpg", "x"}}), "did not have"},
        {"two failures of one file", saving(run, {}, {{"photo.jpg", "x"}, {"photo.jpg", "y"}}), "more failures"},
        {"a file in the chosen folder", saving(runToFolder, {"/out/photo.png"}), ""},
        {"a file beside the original when a folder was chosen", saving(runToFolder, {"/p/photo.png"}), "could not have written"},
        {"a file of each, in order", saving(runOfTwo, {"/p/photo.png", "/p/other.png"}), ""},
        {"a file of each, out of order", saving(runOfTwo, {"/p/other.png", "/p/photo.png"}), "could not have written"},
        {"the same file twice", saving(runOfTwo, {"/p/photo.png", "/p/photo.png"}), "twice"},
        {"a long name shortened", saving(runOfLongName, {"/p/" + x128 + "xx (1).png"}), ""},
        {"a long name cut too short", saving(runOfLongName, {"/p/" + std::string(100, 'x') + ".png"}), "could not have written"},
        // A run that combines its files
        {"one file named after the first", saving(combine, {"/p/photo.pdf"}), ""},
        {"one file named after another", saving(combine, {"/p/other.pdf"}), "could not have written"},
        {"two files", saving(combine, {"/p/photo.pdf", "/p/photo (1).pdf"}), "more saved files"},
        {"a failure of each and of the whole", saving(combine, {}, {{"photo.jpg", "x"}, {"other.jpg", "y"}, {"photo.jpg", "z"}}), ""},
        {"more failures", saving(combine, {}, {{"photo.jpg", "x"}, {"other.jpg", "y"}, {"photo.jpg", "z"}, {"photo.jpg", "w"}}), "more failures"},
        // A PDF's pages
        {"one page beside it", saving(pages, {folder.path() / "report.png"}), ""},
        {"as many pages as its size holds, in a folder named after it", saving(pages, tenPages), ""},
        {"more pages than its size holds", saving(pages, elevenPages), "more saved files"},
        {"a page in a folder of another name", saving(pages, {folder.path() / "other" / "report 1.png"}), "could not have written"},
        {"a page two folders down", saving(pages, {std::filesystem::path(pages10) / "report" / "report 1.png"}), "could not have written"},
        {"an answer to nothing asked", saving(99, {}), "no request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case answers its request anew.
        const ReplyExpectations before = expected;
        if (c.refusal.empty()) {
            EXPECT_TRUE(receive(c.reply));
        } else {
            try {
                // Whatever `receive` returns here, true or false, counts as a failure: these
                // replies have to be refused with an exception, not quietly dropped.
                receive(c.reply);
                ADD_FAILURE() << "believed";
            } catch (const WireError& error) {
                // Searches for the fragment instead of comparing the whole message, and prints the
                // actual text when it is missing.
                EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
            }
        }
        // Runs after both outcomes. Without it the first believed selection would use up its
        // request, and the later cases for that number would meet a request already answered.
        expected = before;
    }
}

// Tells the two reactions to an unexpected reply apart. Progress that fits no waiting run is
// dropped with false, as it may merely be late, while a second answer to a request throws.
// Accepted progress leaves its run open, so the outcome can still follow.
TEST_F(ReplyExpectationsTest, EachRequestIsAnsweredOnceAndARunsProgressComesBeforeItsOutcome) {
    const WorkerReply progress{run, WorkerReply::Progress{1, 2}};
    EXPECT_TRUE(receive(progress));
    // The dropped progress does not use up the selection request, which is still answered at the
    // end of the test.
    EXPECT_FALSE(receive(WorkerReply{select, WorkerReply::Progress{1, 2}})) << "no run: dropped";
    EXPECT_FALSE(receive(WorkerReply{77, WorkerReply::Progress{1, 2}})) << "nothing asked: dropped";
    EXPECT_TRUE(receive(saving(run, {"/p/photo.png"})));
    EXPECT_FALSE(receive(progress)) << "after its outcome: dropped";
    EXPECT_THROW(receive(saving(run, {"/p/photo.png"})), WireError) << "a second outcome";
    EXPECT_TRUE(receive(offering(offers, {})));
    EXPECT_THROW(receive(offering(offers, {})), WireError) << "a second answer";

    // A cancellation is answered by the request it stops.
    const std::size_t waiting = expected.waiting();
    // The cancellation carries the number of a request still waiting. It must neither add an
    // answer to wait for nor remove the original one, so the count stays the same and the
    // selection is accepted afterwards, lowering it by one.
    expected.asked({select, WorkerRequest::Cancel{}});
    EXPECT_EQ(expected.waiting(), waiting);
    EXPECT_TRUE(receive(selecting(select, {}, {"/p/b.txt"})));
    EXPECT_EQ(expected.waiting(), waiting - 1);
}

// Calls `decodeReply` with fixed limits, so what is tested is the decoder's own counting, without
// any record of requests.
TEST(ReplyLimitsTest, AListBeyondItsLimitIsRefusedAsItIsRead) {
    InputSelection selection;
    selection.files = {photo, other};
    selection.unsupported = {"/p/a.txt", "/p/b.txt"};
    ConversionOutcome outcome;
    outcome.saved = {"/p/a.png", "/p/b.png", "/p/c.png"};
    outcome.failures = {{"a", "x"}, {"b", "y"}};
    // The same reply is decoded twice, and the two limits show exactly where the border lies.
    struct Case {
        const char* what;
        WorkerReply reply;
        ReplyLimits fits;     // the least limits that take it
        ReplyLimits beyond;   // one entry fewer of one list
    };
    // Files and unsupported paths share one allowance: 2 and 2 need 4. With 3 the second list
    // breaks it, with 1 the list of files already does. Saved files and failures are counted
    // apart, so 3 and 2 fit, and lowering either number alone is enough for a refusal.
    const std::vector<Case> cases{
        {"selection", {1, WorkerReply::Selection{selection}}, {.selected = 4}, {.selected = 3}},
        {"selection, files alone", {1, WorkerReply::Selection{selection}}, {.selected = 4}, {.selected = 1}},
        {"offers", offering(1, {Conversion::combinePDF(), Conversion::pdfToWord()}), {.offers = 2}, {.offers = 1}},
        {"saved", {1, WorkerReply::Outcome{outcome}}, {.saved = 3, .failures = 2}, {.saved = 2, .failures = 2}},
        {"failures", {1, WorkerReply::Outcome{outcome}}, {.saved = 3, .failures = 2}, {.saved = 3, .failures = 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes message = encodeReply(c.reply);
        EXPECT_EQ(decodeReply(message, [&](std::uint64_t) { return c.fits; }), c.reply);
        // The bytes are the ones just accepted, so the refusal can come only from the smaller
        // limit.
        EXPECT_THROW(decodeReply(message, [&](std::uint64_t) { return c.beyond; }), WireError);
    }
    const WorkerReply progress{1, WorkerReply::Progress{1, 2}};
    EXPECT_EQ(decodeReply(encodeReply(progress), [](std::uint64_t) { return ReplyLimits::none(); }), progress)
        << "a reply without lists needs no room";
}

} // namespace
} // namespace ostrel
