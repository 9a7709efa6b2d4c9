/*
 * Exports small generated clips through `MediaExport::exportMedia` and examines the saved files
 * with a separate probe: codecs, sizes, packet counts, times and box order. The helpers of
 * `MediaExportTest` open an input, choose container and extension from the preset and record the
 * reported fractions. Equal packet counts before and after serve as the sign that a stream was
 * copied rather than encoded again. Inputs and outputs share one folder, so failure cases compare
 * its complete list of names to show that nothing was left behind.
 */
#include "FaultyCalls.h"
#include "MediaFixture.h"
#include "media/MediaExport.h"
#include "media/MediaSource.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <algorithm>

namespace ostrel {
namespace {

using test::ClipSpec;

// Adds the export itself to the shared fixture, which supplies the folder, the clips and the
// recorded fractions.
class MediaExportTest : public test::MediaFixture {
protected:
    // Turns a null source into an exception, so tests can dereference the result. The stop token
    // goes in here, with the source, as `exportMedia` takes none.
    static std::unique_ptr<MediaSource> open(const InputFile& input, std::stop_token stop = {}) {
        std::unique_ptr<MediaSource> source = MediaSource::open(input.url, std::move(stop));
        if (!source) throw std::runtime_error("cannot open " + input.url.string());
        return source;
    }

    // Saves beside the input under the input's base name. An input with the extension of the
    // output therefore already occupies the first name: "clip.mp4" is exported to "clip (1).mp4".
    std::filesystem::path exportTo(const InputFile& input, ExportPreset preset, std::stop_token stop = {},
                                   const OutputWriter& writer = OutputWriter()) {
        const bool m4a = preset == ExportPreset::appleM4A;
        const std::unique_ptr<MediaSource> source = open(input, std::move(stop));
        return MediaExport::exportMedia(*source, preset, m4a ? MediaFileType::appleM4A : MediaFileType::mpeg4,
                                        m4a ? "m4a" : "mp4", input.baseName(), folder.path(), fractionRecorder(), writer);
    }

    // Runs `body`, which must throw a ConversionError, and gives that error.
    template <typename Body>
    static ConversionError failure(Body body) {
        try {
            body();
        } catch (const ConversionError& error) {
            return error;
        }
        ADD_FAILURE() << "no ConversionError";
        return ConversionError::unreadableImage();
    }
};

// MPEG-4 part 2 pictures with a second of 16-bit PCM sound: MP4 takes the pictures but not the sound.
ClipSpec transcodeOnly(int width = 64, int height = 36, int frames = 10, int fps = 10) {
    // The sound stays one second long whatever `frames` and `fps` say: 300 pictures at 30 a second
    // last ten seconds, with sound under the first alone.
    ClipSpec spec = test::clipWithSound(1.0, "mov");
    spec.videoCodec = "mpeg4";
    spec.audioCodec = "pcm_s16le";
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    spec.fps = fps;
    return spec;
}

TEST_F(MediaExportTest, PassthroughCopiesEveryStreamWithTheIndexFirst) {
    ClipSpec spec = test::clipWithSound(2.0, "mov");
    spec.rotation = 90;
    const InputFile input = clip("clip.mov", spec);
    ASSERT_TRUE(MediaExport::passthroughCompatible(*open(input)));
    const auto before = test::probeMedia(input.url);

    const std::filesystem::path saved = exportTo(input, ExportPreset::passthrough);
    EXPECT_EQ(saved, folder / "clip.mp4");
    const auto after = test::probeMedia(saved);
    ASSERT_TRUE(after && before);
    EXPECT_EQ(after->brand, "isom");
    EXPECT_EQ(after->codecs(), (std::vector<std::string>{"h264", "aac"}));
    // An equal number of packets in each stream shows that they were copied.
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(after->streams[i].packets, before->streams[i].packets) << i;
    EXPECT_EQ(after->streams[0].rotation, 90);  // the display matrix travels with the pictures
    EXPECT_NEAR(after->duration, 2.0, 0.05);
    const auto boxes = test::topLevelBoxes(saved);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_TRUE(moov != boxes.end() && mdat != boxes.end());
    // Both iterators point into the same list of boxes in file order, so the smaller one comes
    // first in the file. With the index in front, playback can begin before the whole file has
    // arrived.
    EXPECT_LT(moov, mdat) << "optimised for network use";
    EXPECT_EQ(fractions.back(), 1.0);
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(MediaExportTest, StreamsMP4CannotTakeAreEncodedAsH264AndAAC) {
    // Odd sides and a quarter turn together: 65 × 37 shown upright is 37 × 65, and each side goes
    // down to the next even number, giving the 36 × 64 checked below.
    ClipSpec spec = transcodeOnly(65, 37);
    spec.rotation = 90;
    const InputFile input = clip("odd.mov", spec);
    EXPECT_FALSE(MediaExport::passthroughCompatible(*open(input)));

    const auto after = test::probeMedia(exportTo(input, ExportPreset::highestQuality));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->codecs(), (std::vector<std::string>{"h264", "aac"}));
    // Turned upright in the pixels (no display matrix left), with even sides.
    EXPECT_EQ(after->streams[0].width, 36);
    EXPECT_EQ(after->streams[0].height, 64);
    EXPECT_EQ(after->streams[0].rotation, 0);
    // One packet per picture, so none was dropped or doubled in encoding.
    EXPECT_EQ(after->streams[0].packets, 10);
    EXPECT_EQ(after->streams[1].sampleRate, 44100);
    EXPECT_EQ(after->streams[1].channels, 1);
    EXPECT_NEAR(after->duration, 1.0, 0.1);
}

TEST_F(MediaExportTest, SizePresetsScaleDownIntoTheirBox) {
    ClipSpec spec = test::clipWithSound(0.3);
    // 1600 × 900 exceeds the box of 1280 × 720 by the same factor on both sides; 0.8 brings it to
    // exactly that size.
    spec.width = 1600;
    spec.height = 900;
    const InputFile input = clip("wide.mp4", spec);
    const auto after = test::probeMedia(exportTo(input, ExportPreset::p720));
    ASSERT_TRUE(after);
    ASSERT_EQ(after->codecs(), (std::vector<std::string>{"h264", "aac"}));
    EXPECT_EQ(after->streams[0].width, 1280);
    EXPECT_EQ(after->streams[0].height, 720);
    // 0.3 seconds at 10 pictures a second.
    EXPECT_EQ(after->streams[0].packets, 3);
}

TEST_F(MediaExportTest, SoundAloneBecomesM4A) {
    // AAC is copied as it is; other sound is encoded as AAC. Pictures and cover art are left out.
    ClipSpec covered = test::clipWithSound(1.0);
    // The cover is a second picture stream, which must not reach the M4A file either; the codec
    // list below admits a single AAC stream.
    covered.coverArt = true;
    covered.indexFirst = true;  // read to its very end, which is no sign of a cut
    const InputFile aac = clip("aac.mp4", covered);
    const InputFile pcm = clip("pcm.mov", transcodeOnly());
    for (const InputFile& input : {aac, pcm}) {
        const auto after = test::probeMedia(exportTo(input, ExportPreset::appleM4A));
        ASSERT_TRUE(after) << input.url;
        EXPECT_EQ(after->brand, "M4A ") << input.url;
        EXPECT_EQ(after->codecs(), std::vector<std::string>{"aac"}) << input.url;
        EXPECT_NEAR(after->duration, 1.0, 0.1) << input.url;
    }
    // The source has its pictures at index 0 and its sound at index 1, while the M4A has sound
    // alone at index 0. Equal counts show that this AAC was copied.
    EXPECT_EQ(test::probeMedia(folder / "aac.m4a")->streams[0].packets, test::probeMedia(aac.url)->streams[1].packets);
}

// AAC begins with a frame of the encoder's own that the file tells players to skip: a copy skips
// it too, so the sound neither starts late nor lasts longer.
TEST_F(MediaExportTest, CopiedAACStillSkipsTheEncodersFirstFrame) {
    ClipSpec spec;
    spec.muxer = "ipod";
    spec.sampleRate = 48000;
    // Exactly one second at 48000 samples a second, so a leftover encoder frame of 1024 samples,
    // about 0.021 seconds, would exceed the tolerance of 0.01 below.
    spec.samples = 48000;
    const InputFile input = clip("song.m4a", spec);
    const auto before = test::probeMedia(input.url);
    const auto after = test::probeMedia(exportTo(input, ExportPreset::appleM4A));
    ASSERT_TRUE(before && after);
    ASSERT_EQ(after->streams.size(), 1u);
    EXPECT_EQ(after->streams[0].packets, before->streams[0].packets) << "copied";
    EXPECT_NEAR(after->start, 0.0, 0.001);
    EXPECT_NEAR(after->streams[0].duration, before->streams[0].duration, 0.001);
    EXPECT_NEAR(after->streams[0].duration, 1.0, 0.01);
}

// The pictures are encoded again and tell when they begin only once the first one is decoded; the
// copied sound, which begins a frame later, comes first and waits, so that nothing starts before
// the file does and the sound keeps its place.
TEST_F(MediaExportTest, SoundThatBeginsAfterThePicturesKeepsItsPlace) {
    ClipSpec spec = test::clipWithSound(1.0);
    spec.fps = 25;
    spec.frames = 25;
    spec.start = 7.0;
    spec.soundAfter = 0.04;
    const InputFile input = clip("late.mp4", spec);
    const auto before = test::probeMedia(input.url);
    ASSERT_TRUE(before);
    // The gap is measured in the written file instead of taken as 0.04, because the encoder's own
    // first frame and the container's rounding can shift it. The next check makes sure a gap
    // remains, without which the test would prove nothing.
    const double soundAfter = before->streams[1].start - before->streams[0].start;
    ASSERT_GT(soundAfter, 0.01);

    const auto after = test::probeMedia(exportTo(input, ExportPreset::p720));
    ASSERT_TRUE(after);
    ASSERT_EQ(after->streams.size(), 2u);
    // The source begins at 7 seconds; the export moves its start to 0 and must move both streams
    // by the same amount.
    EXPECT_NEAR(after->start, 0.0, 0.001);
    EXPECT_NEAR(after->streams[0].start, 0.0, 0.001);
    EXPECT_EQ(after->streams[0].frames, 25);
    EXPECT_NEAR(after->streams[1].start, soundAfter, 0.001);
    EXPECT_EQ(after->streams[1].packets, before->streams[1].packets) << "copied";
}

TEST_F(MediaExportTest, ATakenNameGetsTheNextNumber) {
    const InputFile input = clip("clip.mp4", test::clipWithSound(0.5));
    // The input itself holds the name "clip.mp4", so the first export already needs a number, and
    // the second finds that one taken too.
    EXPECT_EQ(exportTo(input, ExportPreset::passthrough), folder / "clip (1).mp4");
    EXPECT_EQ(exportTo(input, ExportPreset::passthrough), folder / "clip (2).mp4");
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(MediaExportTest, AnUnwritableFolderFailsBeforeAnythingIsMade) {
    const InputFile input = clip("clip.mp4", test::clipWithSound(0.5));
    test::FaultyCalls calls;
    // Simulates the refusal through the writer's system calls, so the test does not depend on real
    // permissions, which a privileged user would bypass.
    calls.accessError = EACCES;
    const ConversionError error = failure([&] { exportTo(input, ExportPreset::passthrough, {}, OutputWriter(calls)); });
    EXPECT_EQ(error, ConversionError::cannotWrite(folder.path().filename(), "permission denied"));
    EXPECT_EQ(names(), std::set<std::string>{"clip.mp4"});
    EXPECT_TRUE(scratchIsEmpty());
    // No fraction was reported, so the export stopped before any progress.
    EXPECT_TRUE(fractions.empty());
}

TEST_F(MediaExportTest, DamagedOrProtectedInputLeavesNothing) {
    ClipSpec front = test::clipWithSound(2.0);
    // The index has to stand in front: at the end of the file it would be lost with the last
    // third, and the input would not open at all instead of failing while it is read.
    front.indexFirst = true;
    test::writeClip(folder / "whole.mp4", front);
    const Bytes whole = test::readFile(folder / "whole.mp4");
    // The index is whole, the media data is cut short.
    const InputFile cut = file("cut.mp4", std::string(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 2 / 3)));
    // Removed so that the list of names checked at the end holds the two inputs alone.
    std::filesystem::remove(folder / "whole.mp4");
    ClipSpec lockedSpec = test::clipWithSound(1.0);
    lockedSpec.encrypted = true;
    const InputFile locked = clip("locked.mp4", lockedSpec);

    EXPECT_THROW(exportTo(cut, ExportPreset::passthrough), DamagedMedia);
    EXPECT_THROW(exportTo(cut, ExportPreset::appleM4A), DamagedMedia);
    // Protected input must fail both when it would be encoded and when it would be copied.
    EXPECT_EQ(failure([&] { exportTo(locked, ExportPreset::highestQuality); }), ConversionError::protectedMedia());
    EXPECT_EQ(failure([&] { exportTo(locked, ExportPreset::passthrough); }), ConversionError::protectedMedia());
    EXPECT_EQ(names(), (std::set<std::string>{"cut.mp4", "locked.mp4"}));
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(MediaExportTest, APresetThatKeepsNothingFailsAsEncoding) {
    // With `sampleRate` left at 0 the clip has pictures only. The M4A preset leaves those out, so
    // no stream remains to write.
    ClipSpec silent;
    silent.frames = 5;
    const InputFile input = clip("silent.mp4", silent);
    EXPECT_EQ(failure([&] { exportTo(input, ExportPreset::appleM4A); }), ConversionError::encodingFailed("M4A"));
    EXPECT_EQ(names(), std::set<std::string>{"silent.mp4"});
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(MediaExportTest, CancellingStopsTheExportAndLeavesNothing) {
    // Cancelled before it starts.
    const InputFile small = clip("small.mp4", test::clipWithSound(0.5));
    std::stop_source early;
    // The source is opened before the stop is requested, so the cancellation has to be noticed by
    // the export and not by `open`.
    const std::unique_ptr<MediaSource> opened = open(small, early.get_token());
    early.request_stop();
    EXPECT_THROW(MediaExport::exportMedia(*opened, ExportPreset::passthrough, MediaFileType::mpeg4, "mp4", "small",
                                          folder.path(), {}),
                 CancellationError);

    // Cancelled at its first report, while it encodes a movie that takes a while.
    const InputFile large = clip("large.mov", transcodeOnly(1280, 720, 300, 30));
    std::stop_source stop;
    // Distinguishes a stop during the export from one before it began: the callback must have run
    // at least once.
    bool reported = false;
    const std::unique_ptr<MediaSource> source = open(large, stop.get_token());
    EXPECT_THROW(MediaExport::exportMedia(*source, ExportPreset::p720, MediaFileType::mpeg4, "mp4", "large", folder.path(),
                                          [&](double) {
                                              reported = true;
                                              stop.request_stop();
                                          }),
                 CancellationError);
    EXPECT_TRUE(reported);
    // Both inputs remain and no output has joined them, neither a finished file nor a partial one.
    EXPECT_EQ(names(), (std::set<std::string>{"large.mov", "small.mp4"}));
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(MediaExportTest, ProgressRisesFromTheStreamPositionAndEndsAtOne) {
    const InputFile input = clip("long.mov", transcodeOnly(640, 360, 150, 30));
    exportTo(input, ExportPreset::highestQuality);
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    // A first report of 0 would say nothing about the position in the stream.
    EXPECT_GT(fractions.front(), 0.0);
    EXPECT_EQ(fractions.back(), 1.0);
    // The value 1 is reserved for the end. Had the stream position reached it early, it would be
    // reported twice or before the file was finished.
    EXPECT_EQ(std::count(fractions.begin(), fractions.end(), 1.0), 1);
}

} // namespace
} // namespace ostrel
