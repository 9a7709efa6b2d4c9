/*
 * Pins the table of converter slots and the routing of conversions to them. The first test ties
 * each slot to its position, index, name and accepted input kinds, the second ties sample
 * conversions to the slot that handles them. Both are driven by rows, so a new slot or conversion
 * needs a new row here.
 */
#include "registry/ConverterSlot.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ConverterSlotTest, TheTableInItsFixedOrder) {
    using K = InputKind;
    const std::vector<std::tuple<ConverterSlot, std::string_view, InputKindSet>> rows{
        {ConverterSlot::image, "ImageConverter", {K::image, K::svg}},
        {ConverterSlot::imagesToPDF, "ImagesToPDFConverter", {K::image}},
        {ConverterSlot::imagesToGIF, "ImagesToGIFConverter", {K::image}},
        {ConverterSlot::pdfToWord, "PDFToWordConverter", {K::pdf}},
        {ConverterSlot::pdfPages, "PDFPagesConverter", {K::pdf}},
        {ConverterSlot::video, "VideoConverter", {K::video}},
        {ConverterSlot::audio, "AudioConverter", {K::audio}},
        {ConverterSlot::document, "DocumentConverter", {K::document}},
    };
    // Stops the test on a mismatch, because the loop uses the row number to index
    // allConverterSlots.
    ASSERT_EQ(allConverterSlots.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [slot, name, kinds] = rows[i];
        EXPECT_EQ(allConverterSlots[i], slot);
        // The index has to equal the position in the list: pdfToWord stands fourth, so its index
        // is 3.
        EXPECT_EQ(index(slot), i);
        EXPECT_EQ(converterName(slot), name);
        EXPECT_EQ(acceptedKinds(slot), kinds) << name;
    }
}

TEST(ConverterSlotTest, EachConversionBelongsToOnePlace) {
    using S = ConverterSlot;
    // The input decides, not the result: videoToGIF and extractAudio go to the video slot, not to
    // imagesToGIF or audio.
    const std::vector<std::pair<Conversion, ConverterSlot>> rows{
        {Conversion::convert(ImageFormat::png), S::image},
        {Conversion::convert(ImageFormat::tiff), S::image},
        {Conversion::fitUnder(SizeLimit{123}), S::image},
        {Conversion::combinePDF(), S::imagesToPDF},
        {Conversion::animatedGIF(), S::imagesToGIF},
        {Conversion::pdfToWord(), S::pdfToWord},
        {Conversion::pdfPages(ImageFormat::jpeg), S::pdfPages},
        {Conversion::videoResize(VideoSize::p720), S::video},
        {Conversion::videoToMP4(), S::video},
        {Conversion::videoToGIF(), S::video},
        {Conversion::extractAudio(), S::video},
        {Conversion::audio(AudioFormat::wav), S::audio},
        {Conversion::document(DocumentOutput::pdf), S::document},
    };
    for (const auto& [conversion, slot] : rows) {
        EXPECT_EQ(slotHandling(conversion), slot) << converterName(slot);
    }
}

} // namespace
} // namespace ostrel
