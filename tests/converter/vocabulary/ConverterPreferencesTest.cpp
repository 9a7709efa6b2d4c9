/*
 * Follows one set of preferences from its defaults through a user's choices to a second
 * Preferences object that reads the same store. After each change it checks the ConversionSettings
 * built from them. The steps build on one another, so their order matters.
 */
#include "vocabulary/ConverterPreferences.h"

#include "settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Key = Preferences::Key;

TEST(ConverterPreferencesTest, BuildsTheSettingsOfAConversion) {
    MemorySettingsStore store;
    Preferences prefs(store, "/home/u/Downloads");
    EXPECT_EQ(ConverterPreferences::conversionSettings(prefs),
              (ConversionSettings{JPEGQuality::good, SVGScale::x2, OutputDestination::nextToOriginal()}));

    // Until the user chooses a folder, it is the Downloads folder, made when missing.
    prefs.setConverterSaveLocation(ConverterSaveLocation::folder);
    EXPECT_EQ(ConverterPreferences::conversionSettings(prefs).destination,
              OutputDestination::defaultFolder("/home/u/Downloads"));
    // The path is the same, but the two destinations must stay distinct, because only the default
    // one stands for a folder nobody chose.
    EXPECT_NE(OutputDestination::defaultFolder("/home/u/Downloads"), OutputDestination::folder("/home/u/Downloads"));
    prefs.setConverterSaveLocation(ConverterSaveLocation::nextToOriginal);

    ConverterPreferences::setQuality(prefs, JPEGQuality::best);
    ConverterPreferences::setSVGScale(prefs, SVGScale::x4);
    // Storing a folder does not switch the save location; that remains a separate choice.
    prefs.setConverterFolder("/data/out");
    EXPECT_EQ(ConverterPreferences::conversionSettings(prefs).destination, OutputDestination::nextToOriginal())
        << "the folder counts only when converted files go into it";
    prefs.setConverterSaveLocation(ConverterSaveLocation::folder);
    EXPECT_EQ(ConverterPreferences::conversionSettings(prefs),
              (ConversionSettings{JPEGQuality::best, SVGScale::x4, OutputDestination::folder("/data/out")}));

    // Stored by raw value, so the next launch reads them back.
    EXPECT_EQ(store.value(Key::converterQuality), SettingValue(std::string("best")));
    // Quality is stored as text and scale as a number, so changing either raw value would orphan
    // settings already saved.
    EXPECT_EQ(store.value(Key::svgScale), SettingValue(std::int64_t{4}));
    // Shares nothing with prefs but the store, so whatever it returns must have been written
    // there.
    const Preferences again(store, "/home/u/Downloads");
    EXPECT_EQ(ConverterPreferences::conversionSettings(again).destination, OutputDestination::folder("/data/out"))
        << "a chosen folder stays chosen";
    EXPECT_EQ(ConverterPreferences::quality(again), JPEGQuality::best);
    EXPECT_EQ(ConverterPreferences::svgScale(again), SVGScale::x4);
}

} // namespace
} // namespace ostrel
