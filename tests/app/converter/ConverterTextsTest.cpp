/*
 * Pins the exact wording of the converter's messages, notes, summaries and titles. Most tests hold
 * a table that pairs an input with its full expected sentence and run one ConverterTexts function
 * over it; the rest build an outcome or a selection by hand and compare directly. Small builders
 * and lambdas fill in what a sentence doesn't depend on, so a row shows just what matters. The
 * tests share no state and can run in any order. Texts are compared character by character, so a
 * change of wording has to be made here too.
 */
#include "converter/ConverterTexts.h"

#include "ConverterWorld.h"

#include <gtest/gtest.h>

#include <limits>

namespace ostrel::test {
namespace {

using Paths = std::vector<std::filesystem::path>;

// Files made without a path are all "/f/x", so in those cases the expected text can depend on
// nothing but the kinds and their number.
InputFile fileOf(InputKind kind, const std::string& path = "/f/x") { return InputFile{path, kind, "public.data"}; }

// The reason brings its own full stop, which is why a count added after it reads "damaged. (and 2
// more)".
ConversionFailure failure(const std::string& name) { return {name, "The file is damaged."}; }

TEST(ConverterTextsTest, UnsupportedFilesName) {
    // The extension is named when all files have the same one after lower-casing, so .xyz and .XYZ
    // count as one. The last suffix decides: archive.TAR.GZ gives .gz. A file without a suffix
    // agrees with nothing, so README next to b.xyz gets the general sentence. The row with
    // accented capitals needs lower-casing that goes beyond ASCII.
    const std::pair<Paths, std::string> cases[] = {
        {{"/f/notes.XYZ"}, "Ostrel can't convert .xyz files yet."},
        {{"/f/a.xyz", "/f/b.XYZ"}, "Ostrel can't convert .xyz files yet."},
        {{"/f/archive.TAR.GZ"}, "Ostrel can't convert .gz files yet."},
        {{"/f/\u00C9T\u00C9.\u00C9T\u00C9"}, "Ostrel can't convert .\u00E9t\u00E9 files yet."},
        {{"/f/a.xyz", "/f/b.qrs"}, "Ostrel can't convert these files yet."},
        {{"/f/README"}, "Ostrel can't convert these files yet."},
        {{"/f/README", "/f/b.xyz"}, "Ostrel can't convert these files yet."},
    };
    for (const auto& [paths, message] : cases) {
        EXPECT_EQ(ConverterTexts::unsupportedFilesMessage(paths), message) << paths.front();
    }
}

TEST(ConverterTextsTest, NoOffersTellWhetherTheMediaCouldNotBeOpenedOrTheKindsDiffer) {
    // Files that are all video or all audio and still have no offers are reported as unopened, in
    // the singular for one and the plural for two. The other rows get the sentence about mixed
    // kinds: video with audio counts as a mix, and even a lone PDF ends up there, as it is
    // neither.
    const std::pair<std::vector<InputFile>, std::string> cases[] = {
        {{fileOf(InputKind::video)}, "Ostrel couldn't open this file."},
        {{fileOf(InputKind::audio), fileOf(InputKind::audio)}, "Ostrel couldn't open these files."},
        {{fileOf(InputKind::video), fileOf(InputKind::audio)},
         "These can't be converted together. Drop one kind of file at a time."},
        {{fileOf(InputKind::image), fileOf(InputKind::pdf)},
         "These can't be converted together. Drop one kind of file at a time."},
        {{fileOf(InputKind::image), fileOf(InputKind::video)},
         "These can't be converted together. Drop one kind of file at a time."},
        {{fileOf(InputKind::pdf)}, "These can't be converted together. Drop one kind of file at a time."},
    };
    for (const auto& [files, message] : cases) EXPECT_EQ(ConverterTexts::noOffersMessage(files), message) << message;

    // Files that were not dropped are not told to be.
    const std::vector<InputFile> mixed{fileOf(InputKind::image), fileOf(InputKind::pdf)};
    EXPECT_EQ(ConverterTexts::noOffersMessage(mixed, PickRoad::dropped),
              "These can't be converted together. Drop one kind of file at a time.");
    EXPECT_EQ(ConverterTexts::noOffersMessage(mixed, PickRoad::chosen),
              "These can't be converted together. Choose one kind of file at a time.");
    // This road has no action to repeat, so the sentence ends in a rule instead of an instruction.
    EXPECT_EQ(ConverterTexts::noOffersMessage(mixed, PickRoad::given),
              "These can't be converted together: one kind of file at a time.");
    EXPECT_EQ(ConverterTexts::noOffersMessage({fileOf(InputKind::video)}, PickRoad::given), "Ostrel couldn't open this file.");
}

TEST(ConverterTextsTest, TheSkippedNoteNamesTwoAndCountsTheRest) {
    const auto selection = [](Paths unsupported, bool withFiles = true) {
        InputSelection result;
        if (withFiles) result.files = {fileOf(InputKind::image, "/f/a.png")};
        result.unsupported = std::move(unsupported);
        return std::optional(result);
    };
    // Two names are spelled out and the rest counted: five unsupported files give two names and 5
    // - 2 = 3 more. With exactly two there is no "and". There is no note when nothing was skipped,
    // when there is no selection, or when no supported file is left beside the skipped ones.
    const std::pair<std::optional<InputSelection>, std::optional<std::string>> cases[] = {
        {selection({"/f/a.key"}), "Skipped a.key: can't convert those yet."},
        {selection({"/f/a.key", "/f/b.zip"}), "Skipped a.key, b.zip: can't convert those yet."},
        {selection({"/f/a.key", "/f/b.zip", "/f/c.rar"}), "Skipped a.key, b.zip and 1 more: can't convert those yet."},
        {selection({"/f/a.key", "/f/b.zip", "/f/c", "/f/d", "/f/e"}),
         "Skipped a.key, b.zip and 3 more: can't convert those yet."},
        {selection({}), std::nullopt},
        {selection({"/f/a.key"}, false), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [given, note] : cases) EXPECT_EQ(ConverterTexts::skippedNote(given), note);
}

TEST(ConverterTextsTest, TheSummaryOfARun) {
    // Failures get made-up names, f0, f1 and so on, because the summary counts them without naming
    // them.
    const auto outcome = [](Paths saved, int failures, bool cancelled) {
        ConversionOutcome result;
        result.saved = std::move(saved);
        for (int i = 0; i < failures; ++i) result.failures.push_back(failure("f" + std::to_string(i)));
        result.cancelled = cancelled;
        return result;
    };
    const Paths four{"/h/Downloads/a.png", "/h/Downloads/b.png", "/h/Downloads/c.png", "/h/Downloads/d.png"};
    const Paths twoFolders{"/h/a/1.png", "/h/b/2.png"};
    Paths pages;
    for (int i = 1; i <= 12; ++i) pages.push_back("/h/Report/Page " + std::to_string(i) + ".png");
    const std::optional<ConversionOffer> image = offerTo(ImageFormat::png);
    const std::optional<ConversionOffer> pdfPages = pagesTo(ImageFormat::jpeg);
    struct Case {
        ConversionOutcome outcome;
        std::optional<ConversionOffer> offer;
        std::string summary;
    };
    // With nothing saved, the text is "Stopped" or "Nothing saved", whatever the number of
    // failures. With something saved, a failure switches to plain counts and drops the "Stopped."
    // prefix: 3 saved and 1 failed reads the same cancelled or not. Otherwise one file is named
    // and several are counted, with their folder if they share it; /h/a and /h/b don't. The noun
    // is "pages" for the PDF offer and "files" for the image offer or none.
    const Case cases[] = {
        {outcome({}, 0, false), image, "Nothing saved"},
        {outcome({}, 2, false), image, "Nothing saved"},
        {outcome({}, 0, true), image, "Stopped"},
        {outcome({}, 1, true), image, "Stopped"},
        {outcome({"/h/photo.jpg"}, 0, false), image, "Saved photo.jpg"},
        {outcome({"/h/photo.jpg"}, 0, true), image, "Stopped. Saved photo.jpg"},
        {outcome(four, 0, false), image, "Saved 4 files in \u201CDownloads\u201D"},
        {outcome(four, 0, false), std::nullopt, "Saved 4 files in \u201CDownloads\u201D"},
        {outcome(twoFolders, 0, false), image, "Saved 2 files"},
        {outcome(twoFolders, 0, false), pdfPages, "Saved 2 pages"},
        {outcome(pages, 0, false), pdfPages, "Saved 12 pages in \u201CReport\u201D"},
        {outcome({four[0], four[1], four[2]}, 0, true), image, "Stopped. Saved 3 files in \u201CDownloads\u201D"},
        {outcome({four[0], four[1], four[2]}, 1, false), image, "3 saved, 1 failed"},
        {outcome({four[0], four[1], four[2]}, 1, true), image, "3 saved, 1 failed"},
        {outcome({"/h/photo.jpg"}, 1, true), image, "1 saved, 1 failed"},
    };
    for (const Case& c : cases) EXPECT_EQ(ConverterTexts::summary(c.outcome, c.offer), c.summary);

    // The folder is named as the file manager names it.
    const auto named = [](const std::filesystem::path& folder) { return "<" + folder.string() + ">"; };
    // The callback receives the whole folder path, not its last part, and its result goes between
    // the quotation marks unchanged.
    EXPECT_EQ(ConverterTexts::summary(outcome(four, 0, false), image, named), "Saved 4 files in \u201C</h/Downloads>\u201D");
    EXPECT_EQ(ConverterTexts::folderDisplayName("/h/Downloads"), "Downloads");
    // The root has no last component, so the path itself stands in for an empty name.
    EXPECT_EQ(ConverterTexts::folderDisplayName("/"), "/");
}

TEST(ConverterTextsTest, TheFailureLineNamesTheFirstAndCountsTheOthers) {
    ConversionOutcome outcome;
    EXPECT_EQ(ConverterTexts::failureLine(outcome), std::nullopt);
    outcome.failures = {failure("clip.mov")};
    EXPECT_EQ(ConverterTexts::failureLine(outcome), "clip.mov: The file is damaged.");
    // The first failure is given in full and the others are counted: 3 - 1 = 2 more.
    outcome.failures = {failure("clip.mov"), failure("b.mov"), failure("c.mov")};
    EXPECT_EQ(ConverterTexts::failureLine(outcome), "clip.mov: The file is damaged. (and 2 more)");
}

TEST(ConverterTextsTest, NamesWithDirectionControlsAreShownAsTheyAreAndMoveNothingElse) {
    // U+202E reverses what follows it: "photo\u202Egnp.exe" reads as "photoexe.png".
    const std::string spoof = "photo\u202Egnp.exe";
    // The control is spelled out as <U+202E>, so it no longer acts, and the whole name is wrapped
    // in the isolates U+2068 and U+2069, so its direction can't affect the text around it. Names
    // without controls get no isolates, as b.mov and a.png show in the other tests.
    const std::string shown = "\u2068photo<U+202E>gnp.exe\u2069";
    ConversionOutcome one;
    one.saved = {"/h/" + spoof};
    EXPECT_EQ(ConverterTexts::summary(one, offerTo(ImageFormat::png)), "Saved " + shown);
    ConversionOutcome many;
    // Here the control sits in the folder's name, which must be treated like a file name.
    many.saved = {"/h/" + spoof + "/1.png", "/h/" + spoof + "/2.png"};
    EXPECT_EQ(ConverterTexts::summary(many, pagesTo(ImageFormat::png)), "Saved 2 pages in \u201C" + shown + "\u201D");
    ConversionOutcome failed;
    failed.failures = {failure(spoof), failure("b.mov")};
    EXPECT_EQ(ConverterTexts::failureLine(failed), shown + ": The file is damaged. (and 1 more)");
    InputSelection selection;
    selection.files = {fileOf(InputKind::image, "/f/a.png")};
    // Each name gets its own pair of isolates, with the comma between them outside.
    selection.unsupported = {"/f/" + spoof, "/f/b\u2067.zip"};
    EXPECT_EQ(ConverterTexts::skippedNote(selection),
              "Skipped " + shown + ", \u2068b<U+2067>.zip\u2069: can't convert those yet.");
    // The dot stays outside the isolates. The code point keeps its capital E although the
    // extension is lower-cased, so the control has to be spelled out after lower-casing.
    EXPECT_EQ(ConverterTexts::unsupportedFilesMessage({"/f/a.e\u202Exe"}),
              "Ostrel can't convert .\u2068e<U+202E>xe\u2069 files yet.");
}

TEST(ConverterTextsTest, TheWorkingTitle) {
    const std::optional<ConversionOffer> video = ConversionOffer(Conversion::videoToMP4(), OfferGroup::to, "MP4");
    const std::optional<ConversionOffer> sound = soundTo(AudioFormat::m4a);
    const std::optional<ConversionOffer> image = offerTo(ImageFormat::png);
    // NaN fails every comparison, so a plain clamp would let it through to a conversion to int,
    // which C++ leaves undefined.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        int total;
        // Finished files plus the fraction of the current one: 1.4 means one file is done and the
        // second is at 40 percent.
        double done;
        std::optional<ConversionOffer> offer;
        std::string title;
    };
    // The number shown is the finished files plus one, held to the total: 1.4 of 3 gives 2, and 3
    // of 3 stays 3. A single video or sound shows a percent instead, rounded down and capped at
    // 99, so 0.456 gives 45 and 1 gives 99; at 0 there is none. Image offers get no percent.
    const Case cases[] = {
        {3, 0, image, "Converting 1 of 3\u2026"},
        {3, 1.4, image, "Converting 2 of 3\u2026"},
        {3, 3, image, "Converting 3 of 3\u2026"},
        {4, 3.2, image, "Converting 4 of 4\u2026"},
        // Two files are counted too, also videos, whose percent is for a file of its own.
        {2, 0, image, "Converting 1 of 2\u2026"},
        {2, 1.3, video, "Converting 2 of 2\u2026"},
        {1, 0, video, "Converting\u2026"},
        {1, 0.456, video, "Converting\u2026 45%"},
        {1, 1, sound, "Converting\u2026 99%"},
        {1, 0.5, image, "Converting\u2026"},
        {1, 0.5, std::nullopt, "Converting\u2026"},
        {0, 0, image, "Converting\u2026"},
        // Values that are no number, or out of range, are kept within the run first.
        {3, nan, image, "Converting 1 of 3\u2026"},
        {3, infinity, image, "Converting 3 of 3\u2026"},
        {3, -infinity, image, "Converting 1 of 3\u2026"},
        {1, nan, sound, "Converting\u2026"},
        {1, infinity, sound, "Converting\u2026 99%"},
        {1, 1e300, sound, "Converting\u2026 99%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConverterTexts::workingTitle(c.done, c.total, c.offer), c.title) << c.total << " " << c.done;
    }
}

} // namespace
} // namespace ostrel::test
