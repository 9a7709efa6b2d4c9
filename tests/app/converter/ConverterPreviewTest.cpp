// The converter preview: files, then the offer chosen by its title once the offers are in, then the run.
#include "ConverterWorld.h"
#include "shell/ConverterPreview.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

TEST(ConverterPreviewTest, TheOfferIsChosenByTitleOnceTheOffersAreInAndRunWhenAsked) {
    // choose and run are what the preview is told; chosen and runs are what the model must show in
    // the end. A run asked for without a matching title does not start.
    struct Case {
        const char* what;
        std::optional<std::string> choose;
        bool run;
        std::optional<ConversionOffer> chosen;
        bool runs;
    };
    const ConversionOffer png = offerTo(ImageFormat::png);
    const ConversionOffer jpeg = offerTo(ImageFormat::jpeg);
    const ConversionOffer eachPNG = offerTo(ImageFormat::png, OfferGroup::eachTo);
    // Two offers bear the title PNG, one in each group, and the first in the list must win. The
    // case of the letters counts, so "png" finds nothing.
    const std::vector<Case> cases{
        {"chosen and run", "PNG", true, png, true},
        {"the first offer with the title wins", "PNG", false, png, false},
        {"chosen, not run", "JPG", false, jpeg, false},
        {"a title that matches nothing", "Nope", true, std::nullopt, false},
        {"titles are matched exactly", "png", true, std::nullopt, false},
        {"no title", std::nullopt, true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        ConverterWorld world;
        world.images->offerList = {png, jpeg, eachPNG};
        // Declared after the world, so it is destroyed before the model it was given.
        ConverterPreview preview(world.model);
        preview.start(fileURLs({"/p/a.jpg", "/p/b.tif"}), c.choose, c.run);
        world.detect();
        EXPECT_EQ(world.model.selection()->files.size(), 2u) << c.what;
        EXPECT_FALSE(world.model.chosen()) << c.what << ": nothing is chosen before the offers are in";

        // The order of steps matters: this brings the offers in, deliverReports() then lets the
        // preview choose, and only after that can a second runBackground() find a run to carry
        // out.
        world.runBackground(); // the offer search
        EXPECT_FALSE(world.model.chosen()) << c.what << ": the choice waits for the next turn";
        ConverterWorld::deliverReports();
        world.runBackground(); // the run it may have started
        ASSERT_EQ(world.images->runs.size(), c.runs ? 1u : 0u) << c.what;
        if (c.runs) {
            EXPECT_EQ(world.images->runs[0].conversion, png.conversion) << c.what;
            // Compares the whole offer, which tells the two offers titled PNG apart by their
            // group.
            EXPECT_EQ(world.model.runningOffer(), c.chosen) << c.what;
            EXPECT_TRUE(world.model.phase().is<ConverterPhase::Finished>()) << c.what;
        } else {
            EXPECT_EQ(world.model.chosen(), c.chosen) << c.what;
            EXPECT_TRUE(world.model.phase().is<ConverterPhase::Picked>()) << c.what;
        }
    }
}

// The model chooses a lone offer as soon as the search ends, and choose() on a chosen offer clears
// it. The preview therefore has to leave an offer alone that is already chosen.
TEST(ConverterPreviewTest, ALoneOfferTheModelChoseByItselfStaysChosenAndRuns) {
    ConverterWorld world;
    const ConversionOffer png = offerTo(ImageFormat::png);
    world.images->offerList = {png};
    ConverterPreview preview(world.model);
    preview.start(fileURLs({"/p/a.jpg"}), "PNG", false);
    world.runBackground();
    EXPECT_EQ(world.model.chosen(), png) << "the model's own choice";
    ConverterWorld::deliverReports();
    EXPECT_EQ(world.model.chosen(), png) << "choosing it by its title does not unchoose it";

    // The same start with the run asked for: the offer that was already chosen must still be run,
    // once.
    ConverterWorld running;
    running.images->offerList = {png};
    ConverterPreview runPreview(running.model);
    runPreview.start(fileURLs({"/p/a.jpg"}), "PNG", true);
    running.runBackground();
    ConverterWorld::deliverReports();
    running.runBackground();
    ASSERT_EQ(running.images->runs.size(), 1u);
    EXPECT_EQ(running.images->runs[0].conversion, png.conversion);
}

TEST(ConverterPreviewTest, FilesTheConverterCannotTakeChooseNothing) {
    ConverterWorld world;
    world.images->offerList = {offerTo(ImageFormat::png)};
    ConverterPreview preview(world.model);
    // The pick ends in a message with no offers, so the title never finds a match although the
    // converter would offer PNG for a supported file.
    preview.start(fileURLs({"/p/notes.xyz"}), "PNG", true);
    world.runBackground();
    ConverterWorld::deliverReports();
    // Gives a run that was wrongly started the chance to reach the converter, so that the empty
    // list of runs below proves something.
    world.runBackground();
    EXPECT_FALSE(world.model.chosen());
    EXPECT_TRUE(world.images->runs.empty());
    EXPECT_TRUE(world.model.phase().is<ConverterPhase::Message>());
}

} // namespace
} // namespace ostrel::test
