// Real conversions through the model: the program's converter process, its scheduler, JPEG files
// made for the test, and the clipboard through the program's own write.
#include "ConverterWorld.h"

#include "FakePasteboard.h"
#include "PictureFacts.h"
#include "PictureRecipe.h"
#include "TemporaryDirectory.h"
#include "WaitUntil.h"
#include "clip/PasteboardType.h"
#include "conversion/WorkerConversionService.h"
#include "converter/ConvertedFilesClipboard.h"
#include "scheduling/QtScheduler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace ostrel::test {
namespace {

using Phase = ConverterPhase;

// The stream is a temporary, closed at the end of the statement, so the file is complete before
// the model is told of it.
void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A directory is listed in no particular order; a set makes two listings comparable.
std::set<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::set<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.insert(entry.path());
    return files;
}

// The model is declared last, so it is built after the preferences and services handed to it and
// destroyed before them. The temporary folder, declared first, outlives them all.
class ConverterModelConversionTest : public ::testing::Test {
protected:
    // Picks JPEG files of this size and waits for their offers; returns the files.
    std::vector<std::filesystem::path> pickPhotos(int count, int width, int height) {
        std::vector<std::filesystem::path> files;
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i) {
            // Names count from 1, so two files are "photo 1.jpg" and "photo 2.jpg". A later call
            // in the same test writes the same names again.
            files.push_back(folder / ("photo " + std::to_string(i + 1) + ".jpg"));
            writeFile(files.back(), makeJPEG(width, height));
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(files.back().string())));
        }
        model.pick(urls);
        // The offers come from another process and arrive while the event loop runs, so tests may
        // look at them only after this wait.
        EXPECT_TRUE(waitUntil([&] { return !model.isLoadingOffers(); }));
        return files;
    }

    // Gives back a copy, which stays valid when a later pick replaces the model's offers. Without
    // an offer of that title it is empty, and callers check that before using it.
    std::optional<ConversionOffer> offerTitled(const std::string& title) const {
        for (const auto& offer : model.offers()) {
            if (offer.title == title) return offer;
        }
        return std::nullopt;
    }

    TemporaryDirectory folder;
    MemorySettingsStore settings;
    // Names the default Downloads folder inside the temporary one, so no test touches the user's
    // own. Nothing creates it here.
    Preferences preferences{settings, folder / "Downloads"};
    FakeIconSource icons;
    FakeDesktopServices desktop;
    FakePasteboard pasteboard;
    QtScheduler scheduler;
    // A loaded test machine draws slowly: the pictures get more time than the panel gives them.
    WorkerConversionService conversions{WorkerConversionService::Options{
        .program = OSTREL_CONVERT_PROGRAM,
        .limits = {.memoryBytes = WorkerConversionService::machineLimits().memoryBytes,
                   .cpuSeconds = WorkerConversionService::machineLimits().cpuSeconds,
                   .pictureTime = std::chrono::seconds(60)}}};
    ConverterModel model{preferences, ConverterServices{conversions, scheduler, icons, desktop}};
};

TEST_F(ConverterModelConversionTest, TwoJPEGFilesBecomePNGFilesBesideThemAndGoOnTheClipboard) {
    preferences.setCopyConversionResult(true);
    // Connects the model to the real clipboard function, but with the fake pasteboard behind it.
    // It must be set before the run, whose end calls it.
    model.copyResults = [this](const std::vector<std::filesystem::path>& files) { copyConvertedFiles(pasteboard, files); };
    const auto originals = pickPhotos(2, 64, 48);
    ASSERT_EQ(model.phase(), Phase(Phase::Picked{}));
    ASSERT_TRUE(waitUntil([&] { return model.thumbnailIsPhoto(); })) << "the first photo's picture";
    // The photo is 64 by 48, so its longer side stays 64.
    EXPECT_EQ(std::max(model.thumbnail()->width(), model.thumbnail()->height()), 64) << "never enlarged";
    const auto png = offerTitled("PNG");
    ASSERT_TRUE(png) << "the image converter offers PNG";
    EXPECT_EQ(png->group, OfferGroup::eachTo);

    std::vector<ConverterPhase> phases;
    // Connected before the run, so the list starts with the run's first phase and ends with its
    // last.
    QObject::connect(&model, &ConverterModel::phaseChanged, [&] { phases.push_back(model.phase()); });
    model.choose(*png);
    model.run(*png);
    ASSERT_TRUE(waitUntil([&] { return model.phase().is<Phase::Finished>(); }));

    const ConversionOutcome& outcome = model.phase().as<Phase::Finished>()->outcome;
    // In the order the photos were picked, beside the originals.
    const std::vector<std::filesystem::path> expected{folder / "photo 1.png", folder / "photo 2.png"};
    EXPECT_EQ(outcome.saved, expected);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_FALSE(outcome.cancelled);
    for (const auto& file : expected) {
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as the
        // declaration of a function.
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto decoded = readPicture(bytes);
        ASSERT_TRUE(decoded) << file;
        // The loader that accepted the bytes tells their real format: JPEG data under a .png name
        // would fail here.
        EXPECT_EQ(decoded->loader, "pngload_buffer");
        EXPECT_EQ(decoded->width, 64);
    }
    // The summary names only the last part of the folder's path, in curly quotes.
    EXPECT_EQ(model.summary(outcome), "Saved 2 files in \u201C" + folder.path().filename().string() + "\u201D");

    ASSERT_GE(phases.size(), 2u);
    EXPECT_EQ(phases.front(), Phase(Phase::Working{0, 2}));
    // Stops before the last entry, which is Finished. Phases 0 of 2, 1 of 2, Finished would have
    // the first two checked. Written as i + 1 < size() because size() - 1 would wrap around for an
    // empty list.
    for (std::size_t i = 0; i + 1 < phases.size(); ++i) {
        const auto* working = phases[i].as<Phase::Working>();
        ASSERT_TRUE(working) << "only progress before the end";
        EXPECT_EQ(working->total, 2);
    }

    // The setting copied the results, marked as the program's own.
    EXPECT_TRUE(model.copied());
    ASSERT_EQ(pasteboard.content().size(), 2u);
    // The marker is the last representation of the first item.
    EXPECT_EQ(pasteboard.content()[0].back().type, PasteboardType::ostrelRestored);
    // Both files went in one write, not one write each.
    EXPECT_EQ(pasteboard.writeCount(), 1);
}

// Whether the quality choice shows depends on what the picked file can become, so the same model
// is asked first about a JPEG and then about a PNG.
TEST_F(ConverterModelConversionTest, TheQualityChoiceShowsOnlyWhenAnOfferMakesAJPEG) {
    // One JPEG: PNG, a PDF that carries the JPEG as it is, and sizes that choose their own quality.
    pickPhotos(1, 64, 48);
    ASSERT_TRUE(offerTitled("PNG") && offerTitled("PDF"));
    EXPECT_FALSE(model.usesQuality());
    // A PNG is offered JPG, and its PDF is made of JPEG too.
    const auto png = folder / "drawing.png";
    writeFile(png, makePicture({.suffix = ".png"}));
    model.pick({QUrl::fromLocalFile(QString::fromStdString(png.string()))});
    // Without this wait the model could still be answering for the JPEG picked before.
    ASSERT_TRUE(waitUntil([&] { return !model.isLoadingOffers(); }));
    EXPECT_TRUE(model.usesQuality());
    // Asked again with one offer chosen: the PDF alone must be enough to need a quality.
    model.choose(*offerTitled("PDF"));
    EXPECT_TRUE(model.usesQuality());
}

TEST_F(ConverterModelConversionTest, ACancelledRunLeavesOnlyTheFilesItSaved) {
    // Four large pictures, so that work is left when the cancel arrives.
    const auto originals = pickPhotos(4, 1600, 1200);
    const auto png = offerTitled("PNG");
    ASSERT_TRUE(png);
    model.run(*png);
    // Follows the run at once, with no turn of the event loop between them. Cancelling does not
    // finish the run by itself; the test still waits for the outcome.
    model.cancel();
    ASSERT_TRUE(waitUntil([&] { return model.phase().is<Phase::Finished>(); }));

    const ConversionOutcome& outcome = model.phase().as<Phase::Finished>()->outcome;
    EXPECT_TRUE(outcome.cancelled);
    // How many files were saved in time varies from run to run; only all four would be wrong.
    EXPECT_LT(outcome.saved.size(), originals.size());
    std::set<std::filesystem::path> expected(originals.begin(), originals.end());
    // The expected folder is built from the outcome itself. If one file was saved, there must be
    // exactly five: the four photos and that one. Anything else lying there, or a saved file that
    // is missing, fails the comparison.
    expected.insert(outcome.saved.begin(), outcome.saved.end());
    EXPECT_EQ(filesIn(folder.path()), expected) << "no half-written or temporary file is left";
}

TEST_F(ConverterModelConversionTest, TheDownloadsFolderIsMadeWhenMissingButAChosenFolderIsNot) {
    preferences.setConverterSaveLocation(ConverterSaveLocation::folder);
    // Picks one photo and converts it with the preferences as they are at the time of the call, so
    // each step below changes a preference or a folder and calls it again.
    const auto convert = [&] {
        pickPhotos(1, 32, 24);
        const auto png = offerTitled("PNG");
        EXPECT_TRUE(png);
        // The lambda returns a value, so ASSERT cannot be used; an empty outcome fails the
        // caller's checks instead.
        if (!png) return ConversionOutcome{};
        model.run(*png);
        EXPECT_TRUE(waitUntil([&] { return model.phase().is<Phase::Finished>(); }));
        // Returned as a copy, since the next pick changes the phase that holds it.
        return model.phase().as<Phase::Finished>()->outcome;
    };
    // A fresh home has no Downloads folder: the default one is made, again when it was removed.
    for (int round = 0; round < 2; ++round) {
        // Does nothing in the first round, where the folder does not exist yet. In the second it
        // removes the folder along with the first result, so the name "photo 1.png" is free again.
        std::filesystem::remove_all(folder / "Downloads");
        const ConversionOutcome outcome = convert();
        EXPECT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "Downloads" / "photo 1.png"}) << round;
        EXPECT_TRUE(outcome.failures.empty()) << round;
    }
    // A folder the user chose and then removed is not made again behind their back.
    preferences.setConverterFolder(folder / "Exports");
    const ConversionOutcome outcome = convert();
    EXPECT_TRUE(outcome.saved.empty());
    // One photo, one failure: the message names the folder, and nothing is saved elsewhere in its
    // place.
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{
                                    {"photo 1.jpg", "The folder \u201CExports\u201D is gone. Choose another one in Settings."}}));
    EXPECT_FALSE(std::filesystem::exists(folder / "Exports"));
    // Even when the user chose the Downloads folder itself.
    preferences.setConverterFolder(folder / "Downloads");
    // The rounds above left this folder behind, so it has to be removed first. The path is the
    // same as the default one; what differs is that the user has now chosen it, and that alone
    // keeps it from being made again.
    std::filesystem::remove_all(folder / "Downloads");
    EXPECT_EQ(convert().failures.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder / "Downloads"));
}

} // namespace
} // namespace ostrel::test
