/*
 * Pins Conversion as a value type, a case with an optional payload that can be compared and
 * hashed, and ConversionOffer, which wraps a conversion with a group, a title and a note. Two
 * tests walk everyConversion(), so a conversion added to that list is checked by them as well.
 * Their expectations are written out by hand and need updating with it.
 */
#include "vocabulary/Conversion.h"
#include "vocabulary/ConversionOffer.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace ostrel {
namespace {

TEST(ConversionTest, EveryConversionIsDistinctAndHashesConsistently) {
    const auto& all = everyConversion();
    // The terms add up to 25; a new conversion in the list has to be added to the sum.
    EXPECT_EQ(all.size(), 4u + 4u + 1u + 1u + 4u + 1u + 1u + 2u + 1u + 1u + 3u + 2u);
    // A set drops equal elements, so an unchanged size proves that no conversion appears twice.
    const std::unordered_set<Conversion> unique(all.begin(), all.end());
    EXPECT_EQ(unique.size(), all.size());
    for (const Conversion& c : all) {
        const Conversion copy = c;
        EXPECT_EQ(copy, c);
        // Equal values must hash alike, or lookups in unordered containers would miss them.
        EXPECT_EQ(std::hash<Conversion>{}(copy), std::hash<Conversion>{}(c));
    }
    // The same payload under different cases is a different conversion.
    EXPECT_NE(Conversion::convert(ImageFormat::png), Conversion::pdfPages(ImageFormat::png));
    // Limits are compared exactly: a difference of 1 in a million makes another conversion.
    EXPECT_NE(Conversion::fitUnder(SizeLimit{1'000'000}), Conversion::fitUnder(SizeLimit{1'000'001}));
}

TEST(ConversionTest, PayloadsBelongToTheirCase) {
    EXPECT_EQ(Conversion::convert(ImageFormat::heic).imageFormat(), ImageFormat::heic);
    EXPECT_EQ(Conversion::pdfPages(ImageFormat::jpeg).imageFormat(), ImageFormat::jpeg);
    EXPECT_EQ(Conversion::fitUnder(SizeLimit{500'000}).sizeLimit(), SizeLimit{500'000});
    EXPECT_EQ(Conversion::videoResize(VideoSize::p720).videoSize(), VideoSize::p720);
    EXPECT_EQ(Conversion::audio(AudioFormat::aiff).audioFormat(), AudioFormat::aiff);
    EXPECT_EQ(Conversion::document(DocumentOutput::plainText).documentOutput(), DocumentOutput::plainText);
    // Asking for a payload the case does not have gives nullopt instead of an error.
    EXPECT_EQ(Conversion::combinePDF().imageFormat(), std::nullopt);
    EXPECT_EQ(Conversion::audio(AudioFormat::wav).imageFormat(), std::nullopt);
    EXPECT_EQ(Conversion::videoToGIF().caseOf(), Conversion::Case::videoToGIF);
}

TEST(ConversionOfferTest, QualityAndPartialProgressByConversion) {
    const std::unordered_set<Conversion> usesQuality{
        Conversion::convert(ImageFormat::jpeg), Conversion::convert(ImageFormat::heic),
        Conversion::pdfPages(ImageFormat::jpeg), Conversion::pdfPages(ImageFormat::heic), Conversion::combinePDF()};
    const std::unordered_set<Conversion> partial{
        Conversion::videoResize(VideoSize::p1080), Conversion::videoResize(VideoSize::p720),
        Conversion::audio(AudioFormat::m4a),       Conversion::audio(AudioFormat::wav),
        Conversion::audio(AudioFormat::aiff),      Conversion::videoToMP4(),
        Conversion::videoToGIF(),                  Conversion::extractAudio()};
    // Conversions missing from a set are expected to answer false, so both sets must be complete.
    for (const Conversion& c : everyConversion()) {
        const ConversionOffer offer(c, OfferGroup::to, "x");
        // The case number is printed because it is what identifies the failing conversion in the
        // loop.
        EXPECT_EQ(offer.usesQuality(), usesQuality.count(c) > 0) << static_cast<int>(c.caseOf());
        EXPECT_EQ(offer.reportsPartialProgress(), partial.count(c) > 0) << static_cast<int>(c.caseOf());
    }
}

TEST(ConversionOfferTest, EqualityCoversAllFourFieldsAndIdentityIsTheConversion) {
    const ConversionOffer offer(Conversion::animatedGIF(), OfferGroup::combine, "Animated GIF",
                                "Each picture shows for half a second, then it starts over.");
    EXPECT_EQ(offer, offer);
    // Leaves out the note; the next two lines reuse offer.note so that only the group or the title
    // differs.
    EXPECT_NE(offer, ConversionOffer(Conversion::animatedGIF(), OfferGroup::combine, "Animated GIF"));
    EXPECT_NE(offer, ConversionOffer(Conversion::animatedGIF(), OfferGroup::to, "Animated GIF", offer.note));
    EXPECT_NE(offer, ConversionOffer(Conversion::animatedGIF(), OfferGroup::combine, "GIF", offer.note));
    // The id holds the conversion alone, so offers that differ only in title share it.
    EXPECT_EQ(offer.id(), Conversion::animatedGIF());
    const std::unordered_set<ConversionOffer> set{offer, offer};
    EXPECT_EQ(set.size(), 1u);
}

} // namespace
} // namespace ostrel
