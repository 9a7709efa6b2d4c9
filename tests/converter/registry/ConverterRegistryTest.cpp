/*
 * Checks how the registry picks converters for a selection or a conversion. Scripted converters
 * stand in the table's places, return prepared offers or outcomes, and write their calls to one
 * shared log, which shows who was asked and in what order. The tests follow offers from the
 * accepted kinds through sorting by group, then a run with its settings, progress and stop token.
 * The last two check that a converter matches its place, with misfits and with the program's own
 * table.
 */
#include "registry/ConverterRegistry.h"

#include "ScriptedConverter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ostrel {
namespace {

using test::ScriptedConverter;
using S = ConverterSlot;
using G = OfferGroup;

// The type is the same for all files, so a different result in these tests comes from the kind,
// the path or the number of files.
InputFile file(std::string path, InputKind kind) { return {std::move(path), kind, "public.data"}; }

// Joins title and group number, as in "PNG/0", so one comparison covers both the order and the
// group of each offer.
std::vector<std::string> titles(const std::vector<ConversionOffer>& offers) {
    std::vector<std::string> result;
    for (const auto& offer : offers) result.push_back(offer.title + "/" + std::to_string(rawValue(offer.group)));
    return result;
}

// A table in which every place holds a scripted converter offering what the real one would for the
// selection at hand.
class ConverterRegistryTest : public ::testing::Test {
protected:
    // Shared by the converters of a test, so that calls to different converters end up in one
    // sequence.
    std::shared_ptr<ScriptedConverter::Log> log = std::make_shared<ScriptedConverter::Log>();

    // Places that are not named stay null, which is how a test gets a table with gaps;
    // `everyPlace` fills them.
    ConverterRegistry registry(std::vector<std::pair<ConverterSlot, std::vector<ConversionOffer>>> places) {
        ConverterRegistry::Table table{};
        for (auto& [slot, offers] : places) table[index(slot)] = std::make_shared<ScriptedConverter>(slot, offers, log);
        return ConverterRegistry(table);
    }

    // Gives each slot an entry, with an empty list of offers where nothing was scripted. Such a
    // converter still logs that it was asked, which a null place could not do. If a slot is
    // scripted twice, the later list counts.
    std::vector<std::pair<ConverterSlot, std::vector<ConversionOffer>>> everyPlace(
        std::vector<std::pair<ConverterSlot, std::vector<ConversionOffer>>> scripted) {
        std::vector<std::pair<ConverterSlot, std::vector<ConversionOffer>>> all;
        for (ConverterSlot slot : allConverterSlots) {
            std::vector<ConversionOffer> offers;
            for (auto& [s, o] : scripted) {
                if (s == slot) offers = o;
            }
            all.emplace_back(slot, offers);
        }
        return all;
    }
};

// Follows the order of the presets, which the expected lists below spell out from 5 MB down to 500
// KB.
std::vector<ConversionOffer> sizeOffers() {
    std::vector<ConversionOffer> offers;
    for (const SizeLimit& limit : SizeLimit::presets()) offers.emplace_back(Conversion::fitUnder(limit), G::maxSize, limit.title());
    return offers;
}

TEST_F(ConverterRegistryTest, AnEmptySelectionAsksNobody) {
    const auto r = registry(everyPlace({}));
    EXPECT_TRUE(r.offers({}).empty());
    // An empty result alone would not prove this, as these converters have no offers anyway; the
    // log shows that none was called.
    EXPECT_TRUE(log->calls.empty());
}

TEST_F(ConverterRegistryTest, OnlyConvertersAcceptingEveryKindAreAskedInTableOrder) {
    const auto r = registry(everyPlace({}));
    struct Row {
        std::vector<InputFile> files;
        std::vector<std::string> asked;
    };
    // A converter is asked only if it accepts each file's kind. One image suits three converters,
    // but with an SVG beside it just the image converter remains, and a video with a sound file
    // leaves nobody. Two videos are still one call, with both files in it.
    const std::vector<Row> rows{
        {{file("/a.png", InputKind::image)},
         {"ImageConverter offers for 1", "ImagesToPDFConverter offers for 1", "ImagesToGIFConverter offers for 1"}},
        {{file("/a.png", InputKind::image), file("/b.svg", InputKind::svg)}, {"ImageConverter offers for 2"}},
        {{file("/a.svg", InputKind::svg)}, {"ImageConverter offers for 1"}},
        {{file("/a.pdf", InputKind::pdf)}, {"PDFToWordConverter offers for 1", "PDFPagesConverter offers for 1"}},
        {{file("/a.mov", InputKind::video), file("/b.mp4", InputKind::video)}, {"VideoConverter offers for 2"}},
        {{file("/a.wav", InputKind::audio)}, {"AudioConverter offers for 1"}},
        {{file("/a.rtf", InputKind::document)}, {"DocumentConverter offers for 1"}},
        {{file("/a.mov", InputKind::video), file("/b.wav", InputKind::audio)}, {}},
        {{file("/a.png", InputKind::image), file("/b.pdf", InputKind::pdf)}, {}},
        {{file("/a.pdf", InputKind::pdf), file("/b.docx", InputKind::document)}, {}},
    };
    for (const Row& row : rows) {
        // The log keeps growing over calls, so it is emptied to hold this row's calls alone.
        log->calls.clear();
        EXPECT_TRUE(r.offers(row.files).empty());
        EXPECT_EQ(log->calls, row.asked) << row.files.size() << " files starting with " << row.files[0].url;
    }
}

TEST_F(ConverterRegistryTest, OffersAreSortedStablyByGroup) {
    // One large JPEG: the image converter offers PNG and the sizes, images-to-PDF offers PDF.
    auto imageOffers = sizeOffers();
    imageOffers.insert(imageOffers.begin(), ConversionOffer(Conversion::convert(ImageFormat::png), G::to, "PNG"));
    const auto oneJPEG = registry(everyPlace(
        {{S::image, imageOffers}, {S::imagesToPDF, {ConversionOffer(Conversion::combinePDF(), G::to, "PDF")}}}));
    // In table order the list would be PNG, the sizes, PDF. Sorting moves PDF from behind group 6
    // to its own group 0, where it stays after PNG because the image converter comes first; the
    // sizes keep their order among themselves.
    EXPECT_EQ(titles(oneJPEG.offers({file("/big.jpg", InputKind::image)})),
              (std::vector<std::string>{"PNG/0", "PDF/0", "5 MB/6", "2 MB/6", "1 MB/6", "500 KB/6"}));

    // Three images: JPG and PNG each, then the two combinations in table order, then the sizes.
    auto eachOffers = sizeOffers();
    eachOffers.insert(eachOffers.begin(), {ConversionOffer(Conversion::convert(ImageFormat::jpeg), G::eachTo, "JPG"),
                                           ConversionOffer(Conversion::convert(ImageFormat::png), G::eachTo, "PNG")});
    const auto threeImages = registry(everyPlace(
        {{S::image, eachOffers},
         {S::imagesToPDF, {ConversionOffer(Conversion::combinePDF(), G::combine, "One PDF")}},
         {S::imagesToGIF, {ConversionOffer(Conversion::animatedGIF(), G::combine, "Animated GIF")}}}));
    const std::vector<InputFile> three{file("/a.png", InputKind::image), file("/b.jpg", InputKind::image),
                                       file("/c.heic", InputKind::image)};
    // Both combinations are in group 2, so their order is that of their converters in the table,
    // images-to-PDF before images-to-GIF.
    EXPECT_EQ(titles(threeImages.offers(three)),
              (std::vector<std::string>{"JPG/1", "PNG/1", "One PDF/2", "Animated GIF/2", "5 MB/6", "2 MB/6", "1 MB/6",
                                        "500 KB/6"}));

    // One PDF: the Word offer, then the pages row.
    const auto onePDF = registry(everyPlace(
        {{S::pdfToWord, {ConversionOffer(Conversion::pdfToWord(), G::to, "Word, text only")}},
         {S::pdfPages,
          {ConversionOffer(Conversion::pdfPages(ImageFormat::png), G::pagesTo, "PNG"),
           ConversionOffer(Conversion::pdfPages(ImageFormat::jpeg), G::pagesTo, "JPG")}}}));
    EXPECT_EQ(titles(onePDF.offers({file("/a.pdf", InputKind::pdf)})),
              (std::vector<std::string>{"Word, text only/0", "PNG/3", "JPG/3"}));

    // A later converter's earlier row goes first.
    const auto video = registry(everyPlace(
        {{S::video,
          {ConversionOffer(Conversion::videoResize(VideoSize::p720), G::videoSize, "720p"),
           ConversionOffer(Conversion::extractAudio(), G::soundOnly, "M4A"),
           ConversionOffer(Conversion::videoToMP4(), G::to, "MP4")}}}));
    EXPECT_EQ(titles(video.offers({file("/a.mov", InputKind::video)})),
              (std::vector<std::string>{"MP4/0", "M4A/4", "720p/5"}));
}

TEST_F(ConverterRegistryTest, RunGoesToTheConverterThatHandlesTheConversion) {
    // Filled by hand, with the audio place alone, because the test needs the converter itself to
    // set its outcome and compare its address.
    auto table = ConverterRegistry::Table{};
    auto audio = std::make_shared<ScriptedConverter>(S::audio, std::vector<ConversionOffer>{}, log);
    audio->outcome = ConversionOutcome{{"/out/a.wav"}, {{"b.mp3", "Ostrel couldn't open this sound file."}}, false};
    table[index(S::audio)] = audio;
    const ConverterRegistry r(table);

    EXPECT_EQ(r.converter(Conversion::audio(AudioFormat::wav)), audio.get());
    // The video place is empty, so there is no converter to return.
    EXPECT_EQ(r.converter(Conversion::videoToMP4()), nullptr);

    std::vector<std::pair<double, int>> reports;
    const ProgressCallback progress = [&reports](double done, int total) { reports.emplace_back(done, total); };
    const std::vector<InputFile> files{file("/a.mp3", InputKind::audio), file("/b.mp3", InputKind::audio)};
    std::stop_source stop;
    // Stopped before the run starts, so that the converter finds its token already stopped and the
    // log can prove that the token was passed on.
    stop.request_stop();
    ConversionSettings settings;
    settings.destination = OutputDestination::folder("/out");
    // The outcome holds a saved file and a failure, and must come back just as the converter gave
    // it. The log line confirms the two files and the folder, and the single report of 1 out of 2
    // shows that the callback got through.
    EXPECT_EQ(r.run(Conversion::audio(AudioFormat::wav), files, settings, progress, stop.get_token()), audio->outcome);
    EXPECT_EQ(log->calls, std::vector<std::string>{"AudioConverter runs 2 into a folder, stopped"});
    EXPECT_EQ(reports, (std::vector<std::pair<double, int>>{{1, 2}}));

    // Nobody handles it: an empty outcome and not a single progress report.
    reports.clear();
    // The two files are the same as before; the missing converter alone makes the outcome empty.
    EXPECT_EQ(r.run(Conversion::videoToMP4(), files, settings, progress), ConversionOutcome());
    EXPECT_TRUE(reports.empty());
}

// A converter that claims the wrong kinds or conversions for its place.
class Misfit : public FileConverter {
public:
    // Kinds and conversions are given separately, so a test can make one right and the other
    // wrong. Offers and runs return nothing, since building the registry is all that these tests
    // do with it.
    Misfit(InputKindSet kinds, ConverterSlot handled) : kinds_(std::move(kinds)), handled_(handled) {}
    const InputKindSet& accepts() const override { return kinds_; }
    std::vector<ConversionOffer> offers(const std::vector<InputFile>&, std::stop_token) const override { return {}; }
    // Claims exactly those conversions that belong to the slot it was given, whichever place it is
    // then put in.
    bool handles(const Conversion& c) const override { return slotHandling(c) == handled_; }
    ConversionOutcome run(const Conversion&, const std::vector<InputFile>&, const ConversionSettings&,
                          const ProgressCallback&, std::stop_token) const override {
        return {};
    }

private:
    InputKindSet kinds_;
    ConverterSlot handled_;
};

TEST_F(ConverterRegistryTest, AConverterMustFitItsPlace) {
    // Puts one converter into an otherwise empty table. The registry's constructor does the
    // checking, so a misfit throws here before any offer or run, and empty places are no reason to
    // refuse.
    const auto placed = [](ConverterSlot slot, std::shared_ptr<const FileConverter> converter) {
        ConverterRegistry::Table table{};
        table[index(slot)] = std::move(converter);
        return ConverterRegistry(table);
    };
    // The counterpart to the refusals below: the same class is accepted when kinds and conversions
    // both match its place.
    EXPECT_NO_THROW(placed(S::pdfPages, std::make_shared<Misfit>(acceptedKinds(S::pdfPages), S::pdfPages)));
    EXPECT_THROW(placed(S::pdfToWord, std::make_shared<Misfit>(acceptedKinds(S::pdfPages), S::pdfPages)),
                 std::invalid_argument)
        << "right kinds, wrong conversions";
    EXPECT_THROW(placed(S::image, std::make_shared<Misfit>(InputKindSet{InputKind::image}, S::image)),
                 std::invalid_argument)
        << "the image converter takes SVGs too";
}

TEST_F(ConverterRegistryTest, TheProgramsTableFitsItsPlaces) {
    const ConverterRegistry& standard = ConverterRegistry::standard();
    // Compares addresses: repeated calls must return the same registry, not an equal copy.
    EXPECT_EQ(&standard, &ConverterRegistry::standard());
    for (const Conversion& conversion : everyConversion()) {
        // A conversion without a converter is passed over, so the program's table may have gaps.
        // Where there is one, it must be the very object in the slot that handles the conversion.
        if (const FileConverter* converter = standard.converter(conversion)) {
            EXPECT_EQ(converter, standard.converters()[index(slotHandling(conversion))].get());
        }
    }
}

} // namespace
} // namespace ostrel
