/*
 * Runs VideoConverter over small clips made for each test and checks what it offers for a
 * selection, what it saves and how it reports progress and failures. Results are read back with
 * the media probe and the GIF reader. The clips have a known look, red on the left, blue on the
 * right and a grey band whose level changes with the picture, so a GIF frame can be traced to its
 * source picture. Inputs and default outputs share one folder; its list of names therefore also
 * shows whether a failed or cancelled run left something behind.
 */
#include "GIFReading.h"
#include "MediaFixture.h"
#include "media/VideoConverter.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel {
namespace {

using test::ClipSpec;
using G = OfferGroup;

// Adds the converter and shorthands for calling it with default settings to the shared fixture.
class VideoConverterTest : public test::MediaFixture {
protected:
    VideoConverter converter;

    std::vector<ConversionOffer> offers(const std::vector<InputFile>& files) { return converter.offers(files, {}); }

    // Default settings save beside the input. The recorder adds to one list for the whole test, so
    // checks on the first or last call belong right after the run they are about.
    ConversionOutcome run(const Conversion& conversion, const std::vector<InputFile>& files, std::stop_token stop = {}) {
        return converter.run(conversion, files, ConversionSettings{}, recorder(), std::move(stop));
    }

    // A tenth of a second keeps even 3840 by 2160 pictures quick to write.
    static ClipSpec sized(int width, int height, double rotation = 0) {
        ClipSpec spec = test::clipWithSound(0.1, "mov");
        spec.width = width;
        spec.height = height;
        spec.rotation = rotation;
        return spec;
    }

    // A clip of one picture whose sound lasts `seconds`, which makes the file that long.
    static ClipSpec lasting(double seconds) {
        // Uncompressed sound is not padded to codec frames, so the length can be set finely: 15.05
        // s is exactly 120400 samples and 15.06 s is 120480. One picture is enough, since the
        // sound decides how long the file lasts.
        ClipSpec spec;
        spec.muxer = "mov";
        spec.frames = 1;
        spec.sampleRate = 8000;
        spec.samples = std::lround(seconds * spec.sampleRate);
        spec.audioCodec = "pcm_s16le";
        return spec;
    }
};

// Compares channel by channel, in int, so differences may be negative. Video coding and the GIF's
// limited palette both shift colours; callers pass a smaller tolerance where neighbouring grey
// levels must be told apart.
bool near(const std::array<std::uint8_t, 3>& colour, int r, int g, int b, int tolerance = 40) {
    return std::abs(colour[0] - r) <= tolerance && std::abs(colour[1] - g) <= tolerance && std::abs(colour[2] - b) <= tolerance;
}

// The count is the number of whole tenths in the duration, at least 1 and at most 150: 0.25 s
// gives 2, 14.99 s gives 149, and ten minutes still give 150.
TEST(VideoConverterGIFTest, FrameTimesAreTenthsOfTheFirstFifteenSeconds) {
    const auto count = [](double duration) { return VideoConverter::gifTimes(duration).size(); };
    EXPECT_EQ(count(0), 1u);
    EXPECT_EQ(count(0.15), 1u);
    EXPECT_EQ(count(0.25), 2u);
    // 2.3 has no exact binary form: cutting off the fraction of 2.3 / 0.1 would give 22.
    EXPECT_EQ(count(2.3), 23u);
    EXPECT_EQ(count(14.99), 149u);
    EXPECT_EQ(count(15.05), 150u);
    EXPECT_EQ(count(600), 150u);
    // A comparison with a duration that is not a number is false, so this value could slip past
    // simple limits; one frame is still wanted.
    EXPECT_EQ(count(std::numeric_limits<double>::quiet_NaN()), 1u);
    const auto times = VideoConverter::gifTimes(0.25);
    // Times are whole 600ths of a second, 60 to a tenth, so no rounding error builds up over the
    // frames.
    EXPECT_EQ(times, (std::vector<MediaTime>{{0, 600}, {60, 600}}));
    // The last of 150 frames is number 149: 60 * 149 = 8940, and 8940 / 600 is 14.9 s.
    EXPECT_EQ(VideoConverter::gifTimes(600).back(), (MediaTime{60 * 149, 600}));
    EXPECT_DOUBLE_EQ(VideoConverter::gifTimes(600).back().seconds(), 14.9);
}

// The width is limited, not the longer side, so a portrait picture may be 853 high. Small pictures
// are not enlarged.
TEST(VideoConverterGIFTest, FramesAreAtMost480Wide) {
    EXPECT_EQ(VideoConverter::gifFrameSize({1920, 1080}), (FrameSize{480, 270}));
    EXPECT_EQ(VideoConverter::gifFrameSize({1080, 1920}), (FrameSize{480, 853}));
    EXPECT_EQ(VideoConverter::gifFrameSize({400, 300}), (FrameSize{400, 300}));
    // The height is rounded to the nearest pixel: 100 * 480 / 481 is 99.8 and gives 100.
    EXPECT_EQ(VideoConverter::gifFrameSize({481, 100}), (FrameSize{480, 100}));
    // Here the height works out at 0.12, but a frame needs at least one row.
    EXPECT_EQ(VideoConverter::gifFrameSize({4000, 1}), (FrameSize{480, 1}));
}

TEST_F(VideoConverterTest, OffersFollowPictureSoundSizeAndType) {
    ClipSpec silent;
    silent.muxer = "mov";
    silent.frames = 3;
    // Without frames the clip keeps the MP4 container but holds sound alone, so offers must follow
    // the content and not the extension.
    ClipSpec soundOnly = test::clipWithSound(0.5);
    soundOnly.frames = 0;
    ClipSpec locked = test::clipWithSound(0.5);
    locked.encrypted = true;

    const InputFile big = clip("big.mov", sized(3840, 2160));
    const InputFile hd = clip("hd.mov", sized(1920, 1080));
    // Turned upright this is 1080 by 1920. It must get the same offers as the landscape clip, so
    // 1080p is judged by the shorter side and not by the height.
    const InputFile portrait = clip("portrait.mov", sized(1920, 1080, 90));
    const InputFile small = clip("small.mov", sized(1280, 720));
    const InputFile mp4a = clip("a.mp4", test::clipWithSound(0.3));
    const InputFile mp4b = clip("b.mp4", test::clipWithSound(0.3));
    const InputFile quiet = clip("quiet.mov", silent);
    const InputFile voice = clip("voice.mp4", soundOnly);
    const InputFile protectedClip = clip("locked.mp4", locked);
    const InputFile notes = file("notes.mov", "not a movie");
    // These two lie on either side of the point where the GIF's note changes: 15.05 s still has
    // the short note, 15.06 s the one about the first 15 seconds.
    const InputFile exactly = clip("exactly.mov", lasting(15.05));
    const InputFile longer = clip("longer.mov", lasting(15.06));

    const std::string shortNote = "At most 480 px wide, 10 frames a second, without sound.";
    const std::string longNote = "Only the first 15 seconds go into the GIF, at most 480 px wide.";
    const ConversionOffer mp4(Conversion::videoToMP4(), G::to, "MP4");
    const ConversionOffer gif(Conversion::videoToGIF(), G::to, "GIF", shortNote);
    const ConversionOffer m4a(Conversion::extractAudio(), G::soundOnly, "M4A");
    const ConversionOffer p1080(Conversion::videoResize(VideoSize::p1080), G::videoSize, "1080p");
    const ConversionOffer p720(Conversion::videoResize(VideoSize::p720), G::videoSize, "720p");

    struct Case {
        std::vector<InputFile> files;
        std::vector<ConversionOffer> expected;
    };
    // A size is offered when the picture is larger than it. MP4 is left out when the whole
    // selection is MP4 already, and comes back as soon as one file is not. Several files change
    // the group to "each to". One protected or unreadable file leaves no offers, wherever it
    // stands in the selection.
    const std::vector<Case> cases{
        {{big}, {mp4, gif, m4a, p1080, p720}},
        {{hd}, {mp4, gif, m4a, p720}},
        {{portrait}, {mp4, gif, m4a, p720}},
        {{small}, {mp4, gif, m4a}},
        {{mp4a, mp4b}, {ConversionOffer(Conversion::videoToGIF(), G::eachTo, "GIF", shortNote), m4a}},
        {{mp4a, small}, {ConversionOffer(Conversion::videoToMP4(), G::eachTo, "MP4"),
                         ConversionOffer(Conversion::videoToGIF(), G::eachTo, "GIF", shortNote), m4a}},
        {{quiet}, {mp4, gif}},
        {{voice}, {m4a}},
        {{small, protectedClip, big}, {}},
        {{notes}, {}},
        {{exactly}, {mp4, gif, m4a}},
        {{longer}, {mp4, ConversionOffer(Conversion::videoToGIF(), G::to, "GIF", longNote), m4a}},
    };
    // Whole lists are compared, so the order of the offers and their notes count too.
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(offers(cases[i].files), cases[i].expected) << "case " << i;

    // With the stop requested beforehand, a clip that has offers in the table gives an empty list.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(converter.offers({small}, stop.get_token()).empty()) << "nobody waits for them";
}

TEST_F(VideoConverterTest, ConvertsToMP4SizesAndSound) {
    const InputFile movie = clip("holiday.mov", sized(1600, 900));
    const InputFile already = clip("already.mp4", test::clipWithSound(0.5));

    const ConversionOutcome mp4 = run(Conversion::videoToMP4(), {movie, already});
    // The second input already has the name its result would get. The result is numbered instead,
    // and the source is not overwritten.
    EXPECT_EQ(mp4.saved, (std::vector<std::filesystem::path>{folder / "holiday.mp4", folder / "already (1).mp4"}));
    EXPECT_TRUE(mp4.failures.empty());
    EXPECT_EQ(test::probeMedia(folder / "holiday.mp4")->codecs(), (std::vector<std::string>{"h264", "aac"}));
    // Checked before the next run adds to the record: progress starts at none of two files and
    // ends at two of two.
    EXPECT_EQ(progressCalls.front(), std::make_pair(0.0, 2));
    EXPECT_EQ(progressCalls.back(), std::make_pair(2.0, 2));

    EXPECT_EQ(run(Conversion::videoResize(VideoSize::p720), {movie}).saved,
              std::vector<std::filesystem::path>{folder / "holiday 720p.mp4"});
    const auto p720 = test::probeMedia(folder / "holiday 720p.mp4");
    ASSERT_TRUE(p720);
    // 1600 by 900 scaled to a height of 720 is 1280 wide.
    EXPECT_EQ(p720->streams[0].width, 1280);
    EXPECT_EQ(p720->streams[0].height, 720);

    EXPECT_EQ(run(Conversion::videoResize(VideoSize::p1080), {movie}).saved,
              std::vector<std::filesystem::path>{folder / "holiday 1080p.mp4"});
    // The picture is 900 high, below 1080, so it keeps its size although the 1080p name is still
    // used.
    EXPECT_EQ(test::probeMedia(folder / "holiday 1080p.mp4")->streams[0].width, 1600) << "never enlarged";

    EXPECT_EQ(run(Conversion::extractAudio(), {movie}).saved, std::vector<std::filesystem::path>{folder / "holiday.m4a"});
    EXPECT_EQ(test::probeMedia(folder / "holiday.m4a")->codecs(), std::vector<std::string>{"aac"});
    // Covers the four runs above together: none may leave a working file in the temporary folder.
    EXPECT_TRUE(scratchIsEmpty());
}

// A clip of `frames` pictures at 25 a second with as long a stereo tone at 48 kHz, starting
// `start` seconds in.
ClipSpec timed(const std::string& muxer, const std::string& video, const std::string& audio, int frames, double start = 0) {
    // The sound gets 1920 samples for each picture, 48000 / 25, so both tracks end together: 51
    // pictures make 97920 samples, or 2.04 s.
    ClipSpec spec;
    spec.muxer = muxer;
    spec.videoCodec = video;
    spec.audioCodec = audio;
    spec.frames = frames;
    spec.fps = 25;
    spec.sampleRate = 48000;
    spec.channels = 2;
    spec.samples = frames * spec.sampleRate / spec.fps;
    spec.start = start;
    return spec;
}

// Puts a four-byte time stamp before each transport packet, the 192-byte layout that camcorders
// and discs use.
ClipSpec m2ts(ClipSpec spec) {
    spec.muxerOptions.emplace_back("mpegts_m2ts_mode", "1");
    return spec;
}

// Camera clips and broadcast recordings start minutes or hours in, an MPEG-4 file's empty first
// edit delays its track, and Windows Media gives its pictures no duration: every export starts at
// zero, lasts as long as its source within a frame and keeps every picture, copied or encoded.
TEST_F(VideoConverterTest, EveryExportStartsAtZeroAndKeepsEveryPicture) {
    const Conversion mp4 = Conversion::videoToMP4();
    const Conversion m4a = Conversion::extractAudio();
    const Conversion p720 = Conversion::videoResize(VideoSize::p720);
    const Conversion p1080 = Conversion::videoResize(VideoSize::p1080);
    struct Case {
        std::string name;
        ClipSpec spec;
        Conversion conversion;
        std::string saved;
    };
    // A camera clip, a broadcast recording, a disc's, an MPEG-4 file whose empty first edit makes it
    // start late, and a QuickTime movie whose edit list leaves out its first fifth of a second.
    const ClipSpec camera = m2ts(timed("mpegts", "libx264", "ac3", 51, 601.38));
    const ClipSpec broadcast = timed("mpegts", "libx264", "aac", 50, 1.44);
    const ClipSpec disc = m2ts(timed("mpegts", "libx264", "aac", 25, 3600.5));
    const ClipSpec edited = timed("mp4", "libx264", "aac", 25, 1.44);
    // A start before zero makes the edit list hide the beginning: 0.2 s at 25 a second is 5
    // pictures, which leaves 20 to be shown.
    const ClipSpec trimmed = timed("mov", "libx264", "aac", 25, -0.2);
    const ClipSpec webm = timed("webm", "libvpx", "libvorbis", 25);
    // MP4 copies what it can take (the first rows of each) and encodes the rest again; the sizes
    // always encode the pictures again.
    const std::vector<Case> cases{
        {"camera.mts", camera, mp4, "camera.mp4"},
        {"camera.mts", camera, m4a, "camera.m4a"},
        {"camera.mts", camera, p720, "camera 720p.mp4"},
        {"show.ts", broadcast, mp4, "show.mp4"},
        {"show.ts", timed("mpegts", "mpeg2video", "mp2", 50, 1.44), mp4, "show.mp4"},
        {"disc.m2ts", disc, p1080, "disc 1080p.mp4"},
        {"edited.mp4", edited, m4a, "edited.m4a"},
        {"edited.mp4", edited, p720, "edited 720p.mp4"},
        {"trimmed.mov", trimmed, mp4, "trimmed.mp4"},
        {"trimmed.mov", trimmed, p720, "trimmed 720p.mp4"},
        {"plain.mp4", timed("mp4", "libx264", "aac", 50), p720, "plain 720p.mp4"},
        {"film.mkv", timed("matroska", "libx264", "flac", 25), mp4, "film.mp4"},
        {"film.avi", timed("avi", "msmpeg4", "pcm_s16le", 25), mp4, "film.mp4"},
        {"film.webm", webm, mp4, "film.mp4"},
        {"film.webm", webm, p720, "film 720p.mp4"},
        {"film.wmv", timed("asf", "wmv2", "wmav2", 50), mp4, "film.mp4"},
        {"film.ogv", timed("ogg", "libtheora", "libvorbis", 50), mp4, "film.mp4"},
    };
    // A row passes through two stages: first the source is probed to prove that it has the
    // intended start and pictures, then its export is held to zero start, the same length and the
    // same count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " to " + c.saved);
        // Several rows save under the same name, film.mp4 for example. A result left from an
        // earlier row would make the converter choose a numbered name.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) std::filesystem::remove(entry.path());
        const InputFile input = clip(c.name, c.spec);
        // What comes before zero the file's edit list leaves out.
        const int shown = c.spec.frames - static_cast<int>(std::lround(std::max(0.0, -c.spec.start) * c.spec.fps));
        // For the trimmed clip this is 20 / 25 = 0.8 s, the length of what is shown and not of
        // what is stored.
        const double length = static_cast<double>(shown) / c.spec.fps;
        const double frame = 1.0 / c.spec.fps;
        const auto source = test::probeMedia(input.url);
        ASSERT_TRUE(source);
        // A clip written without its late start would let the export pass without testing
        // anything, so the row stops here. The tolerance leaves room for containers that shift
        // their times a little.
        ASSERT_NEAR(source->start, std::max(0.0, c.spec.start), 0.2) << "the clip starts where it was made to";
        ASSERT_EQ(source->streams[0].frames, shown);

        const ConversionOutcome outcome = run(c.conversion, {input});
        ASSERT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / c.saved});
        const auto saved = test::probeMedia(folder / c.saved);
        ASSERT_TRUE(saved);
        EXPECT_NEAR(saved->start, 0.0, 0.001);
        // The file may differ by one picture, 0.04 s, because its sound ends on a whole codec
        // frame.
        EXPECT_NEAR(saved->duration, length, frame);
        // Extracted sound must be alone in its file; the other conversions keep picture and sound.
        ASSERT_EQ(saved->streams.size(), c.conversion == m4a ? 1u : 2u);
        if (c.conversion != m4a) {
            ASSERT_EQ(saved->streams[0].type, "video");
            EXPECT_EQ(saved->streams[0].frames, shown) << "every picture, the last one too";
            // A quarter of a picture is 0.01 s. If the last picture had no duration, the track
            // would be 0.04 s short and fail here, though the looser check above might pass.
            EXPECT_NEAR(saved->streams[0].duration, length, frame / 4) << "the last picture shown as long as the others";
        }
    }
}

// Source and GIF both run at ten pictures a second, so GIF frame k must show picture k.
TEST_F(VideoConverterTest, TheGIFShowsTheMovieTenTimesASecond) {
    const InputFile movie = clip("clip.mp4", test::clipWithSound(2.0));
    const ConversionOutcome outcome = run(Conversion::videoToGIF(), {movie});
    ASSERT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "clip.gif"});
    const auto gif = test::readGIF(test::readFile(folder / "clip.gif"));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->width, 64);
    EXPECT_EQ(gif->height, 36);
    // In the GIF loop extension zero means repeating without end.
    EXPECT_EQ(gif->loopCount, 0);
    ASSERT_EQ(gif->frames.size(), 20u);
    for (std::size_t k = 0; k < gif->frames.size(); ++k) {
        const auto& frame = gif->frames[k];
        // GIF delays count hundredths of a second, so 10 is a tenth.
        EXPECT_EQ(frame.delay, 10) << k;
        const int level = test::frameLevel(static_cast<int>(k));
        // Picture numbers can be read from the band because its grey level changes from one to the
        // next; the tolerance is tight enough to notice a shift by one.
        EXPECT_TRUE(near(frame.at(32, 4), level, level, level, 12)) << "frame " << k << " shows picture " << k;
        EXPECT_TRUE(near(frame.at(8, 30), 255, 0, 0)) << k;
        EXPECT_TRUE(near(frame.at(56, 30), 0, 0, 255)) << k;
    }
    // Progress rises a frame at a time within the file.
    ASSERT_EQ(progressCalls.size(), 22u);
    // The 22 calls are the opening zero, one for each of the 20 frames and a closing one. Call 1
    // therefore stands at 1/20, and call 20 has reached the whole file.
    EXPECT_DOUBLE_EQ(progressCalls[1].first, 1.0 / 20);
    EXPECT_DOUBLE_EQ(progressCalls[20].first, 1.0);
}

TEST_F(VideoConverterTest, GIFFramesAreTakenAtTheirTimesTurnedUprightAndNarrowed) {
    // At 30 pictures a second, a frame each tenth must take pictures 0, 3, 6 and so on. Taking the
    // first ten would give a slowed-down GIF.
    ClipSpec fast = test::clipWithSound(1.0);
    fast.fps = 30;
    fast.frames = 30;
    ClipSpec turned = test::clipWithSound(0.5);
    turned.rotation = 90;
    ClipSpec wide = test::clipWithSound(0.3);
    wide.width = 960;
    wide.height = 540;
    // The three clips go through a single run, so sizes and turns must not carry over from one
    // file to the next.
    const ConversionOutcome outcome =
        run(Conversion::videoToGIF(), {clip("fast.mp4", fast), clip("turned.mp4", turned), clip("wide.mp4", wide)});
    ASSERT_EQ(outcome.saved.size(), 3u);

    const auto thirty = test::readGIF(test::readFile(folder / "fast.gif"));
    ASSERT_TRUE(thirty);
    ASSERT_EQ(thirty->frames.size(), 10u);
    for (std::size_t k = 0; k < 10; ++k) {
        const int level = test::frameLevel(static_cast<int>(3 * k));
        EXPECT_TRUE(near(thirty->frames[k].at(32, 4), level, level, level, 12)) << "frame " << k << " shows picture " << 3 * k;
    }

    // Shown a quarter turn clockwise: the red left half is on top, the blue below, the band right.
    const auto upright = test::readGIF(test::readFile(folder / "turned.gif"));
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->width, 36);
    EXPECT_EQ(upright->height, 64);
    ASSERT_EQ(upright->frames.size(), 5u);
    // A clockwise quarter turn moves a source point (x, y) to (35 - y, x). This point was (8, 25),
    // in the red left half, and the next was (56, 25), in the blue one.
    EXPECT_TRUE(near(upright->frames[0].at(10, 8), 255, 0, 0));
    EXPECT_TRUE(near(upright->frames[0].at(10, 56), 0, 0, 255));
    const int level = test::frameLevel(0);
    // This was (32, 3) in the source, inside the grey band along its top edge.
    EXPECT_TRUE(near(upright->frames[0].at(32, 32), level, level, level, 12));

    const auto narrow = test::readGIF(test::readFile(folder / "wide.gif"));
    ASSERT_TRUE(narrow);
    // 960 by 540 is halved to reach the width limit, which keeps the proportions.
    EXPECT_EQ(narrow->width, 480);
    EXPECT_EQ(narrow->height, 270);
    EXPECT_EQ(narrow->frames.size(), 3u);
}

TEST_F(VideoConverterTest, APictureThatCannotBeDecodedAfterAGoodOneIsReplacedByIt) {
    // Motion JPEG codes each picture on its own, so spoiling one leaves those after it intact.
    // Positions count from zero: 2 is the third picture, 0 the first.
    ClipSpec spec;
    spec.muxer = "avi";
    spec.videoCodec = "mjpeg";
    spec.frames = 10;
    const InputFile third = clip("third.avi", spec);
    test::spoilPicture(third.url, 2);
    const InputFile first = clip("first.avi", spec);
    test::spoilPicture(first.url, 0);

    // The file with the bad third picture comes out whole, while the one with the bad first
    // picture fails alone.
    const ConversionOutcome outcome = run(Conversion::videoToGIF(), {third, first});
    ASSERT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "third.gif"});
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"first.avi", "Ostrel couldn't open this video."}}))
        << "a first picture that cannot be decoded has no good one before it";

    const auto gif = test::readGIF(test::readFile(folder / "third.gif"));
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frames.size(), 10u) << "every tenth of a second has its frame";
    const auto band = [&](std::size_t k) { return gif->frames[k].at(32, 4); };
    // The tolerance is just 4, since both frames should show the very same picture.
    EXPECT_TRUE(near(band(2), band(1)[0], band(1)[1], band(1)[2], 4)) << "the second picture stands in for the third";
    for (const std::size_t k : {0u, 2u, 3u, 4u}) {
        EXPECT_FALSE(near(band(k), band(k + 1)[0], band(k + 1)[1], band(k + 1)[2], 12)) << "pictures " << k << " and " << k + 1;
    }
    EXPECT_TRUE(near(gif->frames[2].at(8, 30), 255, 0, 0)) << "a whole picture, not a grey one";
}

// Good and bad files are mixed in one run. Failures must come in input order with the text for
// their cause, and a bad file must not stop those after it.
TEST_F(VideoConverterTest, EachBadFileFailsWithItsOwnMessageAndTheRunGoesOn) {
    ClipSpec silentSpec;
    silentSpec.frames = 3;
    ClipSpec voiceSpec = test::clipWithSound(0.3);
    voiceSpec.frames = 0;
    ClipSpec lockedSpec = test::clipWithSound(0.3);
    lockedSpec.encrypted = true;
    // With the index at the front, the cut copy still has it and lacks the later media data. The
    // damage therefore need not show when the file is opened, unlike in a file cut before an index
    // at its end.
    ClipSpec frontSpec = test::clipWithSound(2.0);
    frontSpec.indexFirst = true;
    test::writeClip(folder / "front.mp4", frontSpec);
    const Bytes whole = test::readFile(folder / "front.mp4");
    // The uncut copy was needed for its bytes alone; left in place, it would appear in the list of
    // names at the end.
    std::filesystem::remove(folder / "front.mp4");

    const InputFile good = clip("good.mp4", test::clipWithSound(0.3));
    const InputFile silent = clip("silent.mp4", silentSpec);
    const InputFile voice = clip("voice.mp4", voiceSpec);
    const InputFile locked = clip("locked.mp4", lockedSpec);
    const InputFile notes = file("notes.mp4", "not a movie");
    const InputFile cut = file("cut.mp4", std::string(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
    // Its claimed picture is too large to use but its sound is good, so it fails as a GIF and
    // succeeds as extracted sound.
    test::writeClaimedPictureSize(folder / "huge.mkv", 60000, 60000);
    const InputFile huge = asInput(folder / "huge.mkv");

    const std::string noPicture = "This file has no picture to make a GIF from.";
    const std::string unreadable = "Ostrel couldn't open this video.";
    const std::string locked_ = "This file is copy protected, so it can't be converted.";
    const ConversionOutcome gif = run(Conversion::videoToGIF(), {notes, good, voice, locked, cut, huge});
    EXPECT_EQ(gif.saved, std::vector<std::filesystem::path>{folder / "good.gif"});
    EXPECT_EQ(gif.failures, (std::vector<ConversionFailure>{{"notes.mp4", unreadable},
                                                            {"voice.mp4", noPicture},
                                                            {"locked.mp4", locked_},
                                                            {"cut.mp4", unreadable},
                                                            {"huge.mkv", noPicture}}));
    EXPECT_FALSE(gif.cancelled);
    // Failed files count as done, so progress still reaches six of six with one file saved.
    EXPECT_EQ(progressCalls.back(), std::make_pair(6.0, 6));

    const ConversionOutcome sound = run(Conversion::extractAudio(), {silent, cut, huge});
    EXPECT_EQ(sound.failures, (std::vector<ConversionFailure>{{"silent.mp4", "This video has no sound."},
                                                              {"cut.mp4", unreadable}}));
    EXPECT_EQ(sound.saved, std::vector<std::filesystem::path>{folder / "huge.m4a"}) << "its sound is fine";

    const ConversionOutcome mp4 = run(Conversion::videoResize(VideoSize::p720), {voice, cut});
    EXPECT_EQ(mp4.failures, (std::vector<ConversionFailure>{{"voice.mp4", noPicture}, {"cut.mp4", unreadable}}));
    // The whole set is compared, so a partial result of a failed file would show up here. Just the
    // two successful results have joined the inputs.
    EXPECT_EQ(names(), (std::set<std::string>{"good.mp4", "silent.mp4", "voice.mp4", "locked.mp4", "notes.mp4",
                                              "cut.mp4", "huge.mkv", "good.gif", "huge.m4a"}));
    EXPECT_TRUE(scratchIsEmpty());
}

// A FIFO named like a movie kept the demultiplexer's open waiting for a writer, out of reach of
// cancellation; a device is never read either.
TEST_F(VideoConverterTest, WhatIsNotARegularFileFailsAtOnceWithoutBeingRead) {
    // Opening a FIFO for reading waits until someone writes to it. If the converter did so, this
    // test would hang instead of failing.
    ASSERT_EQ(::mkfifo((folder / "fifo.mp4").c_str(), 0600), 0);
    // The device behind this link gives zeros without end. The check must look at what the link
    // leads to, not at the link.
    std::filesystem::create_symlink("/dev/zero", folder / "zero.mov");
    // These two are built by hand, so they reach the converter without passing through the
    // fixture's detection.
    const InputFile fifo{folder / "fifo.mp4", InputKind::video, "public.mpeg-4"};
    const InputFile zero{folder / "zero.mov", InputKind::video, "com.apple.quicktime-movie"};
    const InputFile good = clip("good.mp4", test::clipWithSound(0.3));

    EXPECT_TRUE(offers({fifo}).empty());
    EXPECT_TRUE(offers({zero}).empty());
    // The good file comes last, so it is reached only if neither of the two before it blocks the
    // run.
    const ConversionOutcome outcome = run(Conversion::extractAudio(), {fifo, zero, good});
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"fifo.mp4", "Ostrel couldn't open this video."},
                                                                {"zero.mov", "Ostrel couldn't open this video."}}));
    EXPECT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "good.m4a"}) << "the run goes on";
}

TEST_F(VideoConverterTest, AMissingChosenFolderFailsEachFile) {
    const InputFile movie = clip("clip.mp4", test::clipWithSound(0.3));
    ConversionSettings settings;
    // This folder is named but not created. The run must report that for the file, under the
    // folder's own name, and not throw.
    settings.destination = OutputDestination::folder(folder / "gone");
    const ConversionOutcome outcome = converter.run(Conversion::videoToGIF(), {movie}, settings, {}, {});
    EXPECT_EQ(outcome.failures,
              (std::vector<ConversionFailure>{{"clip.mp4", "The folder \u201Cgone\u201D is gone. Choose another one in Settings."}}));
}

// A stop in the middle of the second file keeps the finished first result and leaves no trace of
// the second.
TEST_F(VideoConverterTest, CancellingDuringTheGIFWritesNothing) {
    const InputFile first = clip("first.mp4", test::clipWithSound(0.3));
    const InputFile second = clip("second.mp4", test::clipWithSound(2.0));
    std::stop_source stop;
    const ConversionOutcome outcome = converter.run(
        Conversion::videoToGIF(), {first, second}, ConversionSettings{},
        [&](double done, int) {
            // Progress counts finished files plus the fraction of the current one. It is 1.0 when
            // the first file is done and 1.05 after the first of the second file's 20 frames.
            if (done > 1.0) stop.request_stop();  // the second file's first frame
        },
        stop.get_token());
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "first.gif"});
    // The interrupted file is not listed as a failure; the cancelled flag alone tells of it.
    EXPECT_TRUE(outcome.failures.empty());
    // No partial second.gif may be left beside the inputs.
    EXPECT_EQ(names(), (std::set<std::string>{"first.mp4", "second.mp4", "first.gif"}));
}

} // namespace
} // namespace ostrel
