// The converter model's selection, offer search, loading hint, choice, clearing, drag count and
// header picture, with fake converters and a manual clock.
#include "ConverterWorld.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
using Phase = ConverterPhase;

// Starts with nothing picked and no offers set. Tests that go through a table make a fresh world
// for each case, so no selection, timer or count carries over.
class ConverterModelTest : public ::testing::Test {
protected:
    ConverterWorld world;
    ConverterModel& model = world.model;
};

TEST_F(ConverterModelTest, APickShowsTheOffersOfItsSearchAndChoosesASingleOne) {
    struct Case {
        const char* name;
        std::vector<ConversionOffer> offers;
        std::optional<ConversionOffer> chosen;
    };
    const Case cases[] = {
        {"one offer is chosen without a click", {offerTo(ImageFormat::png)}, offerTo(ImageFormat::png)},
        {"two offers leave the choice to the user", {offerTo(ImageFormat::png), offerUnder(5'000'000)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConverterWorld fresh;
        fresh.images->offerList = c.offers;
        fresh.model.pick(fileURLs({"/photos/a.jpg"}));
        // A pick passes through three states: loading without a selection, loading with one after
        // detect(), and offers in after runBackground(). Each is checked before the next step is
        // let through.
        EXPECT_EQ(fresh.model.phase(), Phase(Phase::Picked{}));
        EXPECT_TRUE(fresh.model.isLoadingOffers());
        EXPECT_TRUE(fresh.model.offers().empty()) << "nothing before the search ends";
        EXPECT_FALSE(fresh.model.selection()) << "nothing before the converter has read the files";
        // Lets only the reading of the files happen. The search for offers is still waiting, so
        // loading goes on.
        fresh.detect();
        EXPECT_TRUE(fresh.model.isLoadingOffers());
        ASSERT_TRUE(fresh.model.selection());
        EXPECT_EQ(fresh.model.selection()->files.size(), 1u);

        fresh.runBackground();
        EXPECT_EQ(fresh.model.phase(), Phase(Phase::Picked{}));
        EXPECT_FALSE(fresh.model.isLoadingOffers());
        EXPECT_EQ(fresh.model.offers(), c.offers);
        EXPECT_EQ(fresh.model.chosen(), c.chosen);
    }
}

TEST_F(ConverterModelTest, PicksThatLeadNowhereShowWhy) {
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::string message;
    };
    // The wording depends on the pick: an extension is named in lower case when it is the only
    // one, two different ones give a general text, and "file" or "files" follows the count. No
    // offers are set, so the supported video and sound files end in a message too.
    const Case cases[] = {
        {"one unsupported extension", {"/f/notes.XYZ"}, "Ostrel can't convert .xyz files yet."},
        {"mixed extensions", {"/f/a.xyz", "/f/b.qrs"}, "Ostrel can't convert these files yet."},
        {"a video without offers", {"/f/clip.mp4"}, "Ostrel couldn't open this file."},
        {"two sound files without offers", {"/f/a.wav", "/f/b.mp3"}, "Ostrel couldn't open these files."},
        {"a video and a sound file", {"/f/a.mp4", "/f/b.wav"},
         "These can't be converted together. Drop one kind of file at a time."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConverterWorld fresh;
        fresh.pickAndSearch(c.paths);
        EXPECT_EQ(fresh.model.phase(), Phase(Phase::Message{c.message}));
        EXPECT_FALSE(fresh.model.isLoadingOffers());
        EXPECT_FALSE(fresh.model.skippedNote()) << "a pick without supported files has no note";
    }
}

TEST_F(ConverterModelTest, OnlyLocalFileURLsArePickedAndAFileGivenTwiceCountsOnce) {
    world.images->offerList = {offerTo(ImageFormat::png)};
    // Created before the first pick, because a spy counts only the signals sent after it was made.
    QSignalSpy phases(&model, &ConverterModel::phaseChanged);
    // The second address is a file URL, but it names another host, so it is passed over like the
    // web link. The localhost form in the next pick is accepted.
    model.pick({QUrl(QStringLiteral("https://example.com/a.jpg")), QUrl(QStringLiteral("file://server/share/a.jpg"))});
    EXPECT_EQ(phases.count(), 0);
    EXPECT_FALSE(model.selection());
    EXPECT_EQ(world.scheduler.waitingWork(), 0u) << "no search started";

    // Four addresses give two files: the web link is left out, and /p/./a.jpg is the same file as
    // /p/a.jpg once its path is simplified. The files keep the order in which they first appear.
    model.pick({fileURL("/p/a.jpg"), QUrl(QStringLiteral("https://example.com/b.jpg")), fileURL("/p/./a.jpg"),
                QUrl(QStringLiteral("file://localhost/p/c.png"))});
    world.detect();
    ASSERT_TRUE(model.selection());
    ASSERT_EQ(model.selection()->files.size(), 2u);
    EXPECT_EQ(model.selection()->files[0].url, std::filesystem::path("/p/a.jpg"));
    EXPECT_EQ(model.selection()->files[1].url, std::filesystem::path("/p/c.png"));

    // A pick of web links alone changes nothing, not even the search under way.
    world.runBackground();
    // An ignored pick must leave the finished search's offers and the two files in place, as if it
    // had not been made.
    model.pick({QUrl(QStringLiteral("https://example.com/b.jpg"))});
    EXPECT_EQ(model.offers(), world.images->offerList);
    EXPECT_EQ(model.selection()->files.size(), 2u);
}

TEST_F(ConverterModelTest, AFileNameThatIsNotUTF8KeepsItsBytes) {
    // %E9 stands for the single byte 0xE9, which is not valid UTF-8 before a dot. Turning the name
    // into text and back would lose it, and the path would no longer find the file.
    model.pick({QUrl(QStringLiteral("file:///p/caf%E9.jpg"))});
    world.detect();
    ASSERT_TRUE(model.selection());
    ASSERT_EQ(model.selection()->files.size(), 1u);
    // Compares the raw bytes. The escape ends at the dot because a dot is not a hexadecimal digit.
    EXPECT_EQ(model.selection()->files[0].url.native(), std::string("/p/caf\xe9.jpg"));
}

TEST_F(ConverterModelTest, SomeUnsupportedFilesGiveTheSkippedNote) {
    world.images->offerList = {offerTo(ImageFormat::png)};
    // One of four files is supported. The note names the first two skipped files and counts the
    // rest, 3 - 2 = 1.
    world.pickAndSearch({"/p/a.jpg", "/p/a.key", "/p/b.zip", "/p/c.rar"});
    EXPECT_EQ(model.phase(), Phase(Phase::Picked{}));
    EXPECT_EQ(model.skippedNote(), "Skipped a.key, b.zip and 1 more: can't convert those yet.");
    model.clear();
    EXPECT_FALSE(model.skippedNote());
}

TEST_F(ConverterModelTest, TheResultOfAReplacedSearchIsNeverShown) {
    // The two converters differ in what they offer, so a result from the replaced search would
    // show up as a PNG offer.
    world.images->offerList = {offerTo(ImageFormat::png)};
    world.video->offerList = {};
    model.pick(fileURLs({"/p/a.jpg"}));
    // Gets the first search past the reading of the files, so there is a real search for the
    // second pick to replace.
    world.detect();
    model.pick(fileURLs({"/p/clip.mp4"}));
    // The first search still runs (its converter is told nobody waits), then the second.
    world.runBackground();
    EXPECT_TRUE(world.images->lastSearchStopped);
    EXPECT_EQ(model.phase(), Phase(Phase::Message{"Ostrel couldn't open this file."}));
    EXPECT_TRUE(model.offers().empty());
    EXPECT_FALSE(model.chosen());
}

TEST_F(ConverterModelTest, ClearingDuringASearchDropsItsLateResultButKeepsTheHeaderPicture) {
    world.images->offerList = {offerTo(ImageFormat::png)};
    model.pick(fileURLs({"/p/a.jpg"}));
    // The picture is there before any background work has run, so the check at the end can tell
    // that clear() kept it.
    ASSERT_TRUE(model.thumbnail());
    model.clear();
    EXPECT_EQ(model.phase(), Phase(Phase::Idle{}));
    EXPECT_FALSE(model.selection());
    EXPECT_FALSE(model.isLoadingOffers());
    // Lets the work of the cleared pick run to its end. The second that follows takes the clock
    // past the time when the loading hint would have appeared.
    world.runBackground();
    world.scheduler.advance(1s);
    EXPECT_EQ(model.phase(), Phase(Phase::Idle{}));
    EXPECT_TRUE(model.offers().empty());
    EXPECT_FALSE(model.showsLoadingHint());
    EXPECT_TRUE(model.thumbnail()) << "the header picture stays";
}

TEST_F(ConverterModelTest, AConverterThatCannotStartSaysWhyInsteadOfReadingOnAndOn) {
    // The converter's failure to start is separate from a file it cannot open; its reason becomes
    // the words "permission denied" in the message.
    const ConverterUnavailable why{ConverterUnavailable::Reason::notPermitted, "ostrel-convert", {}};
    struct Case {
        const char* name;
        // False makes the very first step fail; true lets the files be read and makes the search
        // after it fail.
        bool selectionComes;  // the converter started for the selection and not for the search
    };
    for (const Case c : {Case{"for the selection", false}, Case{"for the search", true}}) {
        SCOPED_TRACE(c.name);
        ConverterWorld fresh;
        fresh.images->offerList = {offerTo(ImageFormat::png)};
        if (!c.selectionComes) fresh.conversions.setUnavailable(why);
        fresh.model.pick(fileURLs({"/p/a.png"}));
        // Past the 300 ms limit, so the hint is visible and the later check proves that the
        // failure takes it away.
        fresh.scheduler.advance(400ms);
        ASSERT_TRUE(fresh.model.showsLoadingHint());
        if (c.selectionComes) {
            // The selection was asked for while the converter ran; the search it starts is not.
            fresh.conversions.setUnavailable(why);
            fresh.detect();
            ASSERT_TRUE(fresh.model.selection());
        }
        fresh.runBackground();
        EXPECT_EQ(fresh.model.phase(), Phase(Phase::Message{"Ostrel couldn't start its converter: permission denied."}));
        EXPECT_FALSE(fresh.model.isLoadingOffers());
        EXPECT_FALSE(fresh.model.showsLoadingHint());
        EXPECT_TRUE(fresh.model.offers().empty());
        // Counts calls to the fake image converter. Both failures must come before such a call is
        // made.
        EXPECT_EQ(fresh.images->searches, 0) << "nothing was searched";

        // Once it starts again, a pick is read as usual.
        fresh.conversions.setUnavailable(std::nullopt);
        fresh.pickAndSearch({"/p/b.png"});
        EXPECT_EQ(fresh.model.phase(), Phase(Phase::Picked{}));
        EXPECT_EQ(fresh.model.offers(), std::vector<ConversionOffer>{offerTo(ImageFormat::png)});
    }
}

TEST_F(ConverterModelTest, TheReadingHintShowsOnlyForASearchLongerThan300ms) {
    world.images->offerList = {offerTo(ImageFormat::png)};
    struct Case {
        std::chrono::milliseconds searchTakes;
        bool hintShown;
    };
    for (const Case c : {Case{100ms, false}, Case{500ms, true}}) {
        SCOPED_TRACE(c.searchTakes.count());
        ConverterWorld fresh;
        fresh.images->offerList = {offerTo(ImageFormat::png)};
        fresh.model.pick(fileURLs({"/p/a.jpg"}));
        // One millisecond short of the limit, where neither case may show the hint yet.
        fresh.scheduler.advance(299ms);
        EXPECT_FALSE(fresh.model.showsLoadingHint());
        fresh.scheduler.advance(c.searchTakes - 299ms);
        EXPECT_EQ(fresh.model.showsLoadingHint(), c.hintShown);
        fresh.runBackground();
        EXPECT_FALSE(fresh.model.showsLoadingHint()) << "the offers replace the hint";
        // The timer's moment has long passed by now. A timer still running after the search ended
        // would bring the hint back here.
        fresh.scheduler.advance(1s);
        EXPECT_FALSE(fresh.model.showsLoadingHint());
    }
}

TEST_F(ConverterModelTest, APickOfUnsupportedFilesEndsTheLoadingOfTheSearchItStops) {
    world.images->offerList = {offerTo(ImageFormat::png)};
    model.pick(fileURLs({"/p/a.jpg"}));
    world.scheduler.advance(400ms);
    ASSERT_TRUE(model.showsLoadingHint());
    model.pick(fileURLs({"/p/a.xyz"}));
    // Checked before any background work runs, so it is the pick itself that takes the hint down,
    // not the end of the old search.
    EXPECT_FALSE(model.showsLoadingHint()) << "a new pick, a new wait";
    world.runBackground();
    EXPECT_FALSE(model.isLoadingOffers());
    EXPECT_FALSE(model.showsLoadingHint());

    // Again with the pick before the hint's time: the hint of the stopped search never comes.
    model.pick(fileURLs({"/p/b.jpg"}));
    world.scheduler.advance(100ms);
    model.pick(fileURLs({"/p/b.xyz"}));
    // Reaches well past the 300 ms counted from the first of these two picks, when the stopped
    // search's hint would have been due.
    world.scheduler.advance(1s);
    world.runBackground();
    EXPECT_FALSE(model.isLoadingOffers());
    EXPECT_FALSE(model.showsLoadingHint());
    EXPECT_EQ(model.phase(), Phase(Phase::Message{"Ostrel can't convert .xyz files yet."}));
}

TEST_F(ConverterModelTest, ASearchEndingAfterARunStartedChangesNothingButTheLoading) {
    // Nothing is offered, which would otherwise turn the picked files into a message.
    world.images->offerList = {};
    model.pick(fileURLs({"/p/a.jpg", "/p/b.jpg"}));
    // A run needs the files to have been read, but not the offers. This stops between the two,
    // leaving the search still waiting when the run starts.
    world.detect();
    const ConversionOffer png = offerTo(ImageFormat::png, OfferGroup::eachTo);
    model.choose(png);
    model.run(png);
    ASSERT_EQ(model.phase(), Phase(Phase::Working{0, 2}));
    // Each call lets one piece of waiting work run and says whether there was any. The picture was
    // queued before the search, and the run's own work stays behind both, so the model is still
    // working at 0 of 2.
    ASSERT_TRUE(world.scheduler.runBackgroundWork()); // the thumbnail
    ASSERT_TRUE(world.scheduler.runBackgroundWork()); // the search
    EXPECT_EQ(model.phase(), Phase(Phase::Working{0, 2}));
    EXPECT_EQ(model.chosen(), png);
    // The loading ends although the result is ignored; otherwise it would stay on for good, as no
    // other search is coming.
    EXPECT_FALSE(model.isLoadingOffers());
    EXPECT_FALSE(model.showsLoadingHint());
}

TEST_F(ConverterModelTest, ChoosingTogglesAndTheOptionsFollowTheChoice) {
    world.images->offerList = {offerTo(ImageFormat::png, OfferGroup::eachTo), offerTo(ImageFormat::jpeg, OfferGroup::eachTo),
                               offerUnder(5'000'000)};
    world.pickAndSearch({"/p/a.png", "/p/b.svg"});
    // The scale option depends on the picked files, here the SVG among them, while the quality
    // option depends on the offers.
    EXPECT_TRUE(model.usesSVGScale());
    EXPECT_TRUE(model.usesQuality()) << "JPG is among the offers";

    model.choose(world.images->offerList[0]);
    EXPECT_EQ(model.chosen(), world.images->offerList[0]);
    EXPECT_FALSE(model.usesQuality()) << "PNG does not use it";
    // Choosing a different offer replaces the choice; only choosing the same one again clears it.
    model.choose(world.images->offerList[1]);
    EXPECT_TRUE(model.usesQuality());
    model.choose(world.images->offerList[1]);
    EXPECT_FALSE(model.chosen()) << "choosing the chosen offer again clears it";
    // With no choice left, the quality option goes by the whole offer list again, and JPG is still
    // in it.
    EXPECT_TRUE(model.usesQuality());

    // One row for each group that has offers; groups without any get no row.
    const std::vector<ConverterModel::Row> rows{
        {OfferGroup::eachTo, {world.images->offerList[0], world.images->offerList[1]}},
        {OfferGroup::maxSize, {world.images->offerList[2]}}};
    EXPECT_EQ(model.rows(), rows);

    world.pickAndSearch({"/p/a.png"});
    EXPECT_FALSE(model.usesSVGScale());
}

TEST_F(ConverterModelTest, RowsFollowTheGroupsOrderWhateverTheOffersOrder) {
    // The two groups are mixed and the size limits run from large to small, so grouping and order
    // can be told apart.
    world.images->offerList = {offerUnder(1'000'000), offerTo(ImageFormat::png), offerUnder(500'000),
                               offerTo(ImageFormat::jpeg)};
    world.pickAndSearch({"/p/a.png"});
    const auto rows = model.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].group, OfferGroup::to);
    EXPECT_EQ(rows[0].offers, (std::vector{offerTo(ImageFormat::png), offerTo(ImageFormat::jpeg)}));
    EXPECT_EQ(rows[1].group, OfferGroup::maxSize);
    // Within a row the offers keep the order of the list: 1,000,000 stays before 500,000, so they
    // are not sorted by size.
    EXPECT_EQ(rows[1].offers, (std::vector{offerUnder(1'000'000), offerUnder(500'000)}));
}

TEST_F(ConverterModelTest, EnteringDragsAreCountedOnce) {
    QSignalSpy counted(&model, &ConverterModel::dragsEnteredChanged);
    // A drag counts when the state turns from false to true. The second true changes nothing, the
    // false ends that drag, and the last true starts another, which makes 2.
    for (const bool targeted : {true, true, false, true}) model.setDropTargeted(targeted);
    EXPECT_EQ(model.dragsEntered(), 2);
    EXPECT_EQ(counted.count(), 2);
    // Counts directly, whatever the target state is. That state is still true here, so
    // setDropTargeted(true) would have added nothing.
    model.countDragEntered();
    EXPECT_EQ(model.dragsEntered(), 3);
}

TEST_F(ConverterModelTest, TheHeaderShowsTheIconThenAPictureOfTheFirstFile) {
    // Only the listed paths yield a picture from these fakes. Other files keep their icon.
    world.photos.withThumbnail = {QStringLiteral("/p/a.jpg")};
    world.drawings.withThumbnail = {QStringLiteral("/p/d.svg")};

    model.pick(fileURLs({"/p/a.jpg"}));
    ASSERT_TRUE(model.thumbnail());
    // The colours tell the source: dark green is the fake file icon, red a picture made from the
    // file.
    EXPECT_EQ(model.thumbnail()->pixelColor(0, 0), QColor(Qt::darkGreen)) << "the file icon at once";
    EXPECT_FALSE(model.thumbnailIsPhoto());
    world.runBackground();
    EXPECT_EQ(model.thumbnail()->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(model.thumbnailIsPhoto());
    EXPECT_EQ(world.photos.lastMaxPixels(), ConverterModel::thumbnailPixels);

    model.pick(fileURLs({"/p/d.svg"}));
    // The flag must fall with the new pick, before the drawing is ready, or the icon would be
    // treated as a photo.
    EXPECT_FALSE(model.thumbnailIsPhoto());
    world.runBackground();
    EXPECT_EQ(model.thumbnail()->pixelColor(0, 0), QColor(Qt::red)) << "the drawing";
    EXPECT_FALSE(model.thumbnailIsPhoto()) << "a drawing fits its square like an icon";

    // The path is in neither list of the fakes, so the icon set at the pick is what remains after
    // the background work.
    model.pick(fileURLs({"/p/clip.mp4"}));
    world.runBackground();
    EXPECT_EQ(model.thumbnail()->pixelColor(0, 0), QColor(Qt::darkGreen)) << "other kinds keep the icon";

    model.pick(fileURLs({"/p/notes.xyz"}));
    world.runBackground();
    EXPECT_FALSE(model.thumbnail()) << "no supported file, no picture";
}

TEST_F(ConverterModelTest, APictureThatArrivesAfterAnotherFileCameFirstIsDropped) {
    world.photos.withThumbnail = {QStringLiteral("/p/a.jpg")};
    model.pick(fileURLs({"/p/a.jpg"}));
    // The first file of the earlier pick is still selected but now comes second, so finding it
    // somewhere in the selection is not enough to accept its picture. The new first file has no
    // picture and keeps its icon.
    model.pick(fileURLs({"/p/b.png", "/p/a.jpg"}));
    world.runBackground();
    ASSERT_TRUE(model.thumbnail());
    EXPECT_EQ(model.thumbnail()->pixelColor(0, 0), QColor(Qt::darkGreen));
    EXPECT_FALSE(model.thumbnailIsPhoto());
}

TEST_F(ConverterModelTest, ChooseFilesPicksWhatTheDialogGivesWhileTheModelLives) {
    ConverterModel::OpenPanelCompletion done;
    // Keeps the completion instead of answering, so the test decides when the dialog closes.
    model.presentOpenPanel = [&](ConverterModel::OpenPanelCompletion completion) { done = std::move(completion); };
    model.chooseFiles();
    ASSERT_TRUE(done);
    EXPECT_FALSE(model.selection()) << "nothing until the dialog answers";
    done(fileURLs({"/p/a.jpg"}));
    world.detect();
    ASSERT_TRUE(model.selection());
    EXPECT_EQ(model.selection()->files.size(), 1u);
    world.runBackground();

    // Chosen, not dropped: the advice says so.
    model.chooseFiles();
    // chooseFiles() stored a new completion just before. The same mixture of kinds when dropped
    // says "Drop one kind of file"; here the advice says "Choose".
    done(fileURLs({"/p/a.jpg", "/p/b.mp4"}));
    world.runBackground();
    EXPECT_EQ(model.phase(), Phase(Phase::Message{"These can't be converted together. Choose one kind of file at a time."}));

    auto gone = std::make_unique<ConverterModel>(
        world.preferences, ConverterServices{world.conversions, world.scheduler, world.icons, world.desktop});
    gone->presentOpenPanel = [&](ConverterModel::OpenPanelCompletion completion) { done = std::move(completion); };
    gone->chooseFiles();
    // The stored completion outlives the model that made it, so it must find out that the model
    // has gone before using it.
    gone.reset();
    done(fileURLs({"/p/b.jpg"}));
    // All earlier work was run above, so anything waiting now could only have come from this late
    // answer.
    EXPECT_EQ(world.scheduler.waitingWork(), 0u) << "the model that has gone started nothing";
}

} // namespace
} // namespace ostrel::test
