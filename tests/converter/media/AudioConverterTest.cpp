/*
 * Runs the audio converter on real sound files and checks what it offers, what it writes and what
 * it leaves behind. Sources are made in the fixture's folder, converted to AIFF, WAV or M4A, and
 * the results are read back by separate helpers rather than trusted from the outcome alone. The
 * progress callback serves both as a record and as a way to look or cancel halfway. Failures come
 * from damaged or protected sources, from a faked access error and from a read-only mount.
 */
#include "FaultyCalls.h"
#include "MediaFixture.h"
#include "MountedDisk.h"
#include "media/AudioConverter.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace ostrel {
namespace {

using test::ClipSpec;
using G = OfferGroup;

class AudioConverterTest : public test::MediaFixture {
protected:
    AudioConverter converter;

    // Converts with default settings and the fixture's recorder as progress callback, so a case
    // can look at progressCalls afterwards. Cases that need other settings, another callback or
    // another converter call run themselves.
    ConversionOutcome run(AudioFormat format, const std::vector<InputFile>& files, std::stop_token stop = {}) {
        return converter.run(Conversion::audio(format), files, ConversionSettings{}, recorder(), std::move(stop));
    }

    InputFile soundFile(const std::string& name, bool aiff, int bits, int rate, int channels, long frames) {
        test::writeSoundFile(folder / name, aiff, bits, rate, channels, frames);
        return asInput(folder / name);
    }

    // Describes a clip with sound only. The defaults give 24000 samples at 48000 a second, which
    // is half a second.
    static ClipSpec tone(const std::string& muxer, const std::string& codec, int rate = 48000, int channels = 2,
                         long samples = 24000) {
        ClipSpec spec;
        spec.muxer = muxer;
        spec.audioCodec = codec;
        spec.sampleRate = rate;
        spec.channels = channels;
        spec.samples = samples;
        return spec;
    }
};

// The path leads to no file: offers depend on the declared type and must not need the contents.
InputFile typed(const std::string& name, const std::string& type) {
    return InputFile{"/in/" + name, InputKind::audio, type};
}

TEST_F(AudioConverterTest, OffersLeaveOutTheFormatEveryFileIsIn) {
    const ConversionOffer m4a(Conversion::audio(AudioFormat::m4a), G::to, "M4A");
    const ConversionOffer wav(Conversion::audio(AudioFormat::wav), G::to, "WAV");
    const ConversionOffer aiff(Conversion::audio(AudioFormat::aiff), G::to, "AIFF");
    // With more than one file the same conversion is offered under the group for each file.
    const auto each = [](ConversionOffer offer) {
        offer.group = G::eachTo;
        return offer;
    };
    struct Case {
        std::vector<InputFile> files;
        std::vector<ConversionOffer> expected;
    };
    // A format is left out only when every file already has it. AIFC counts as AIFF, so a mix of
    // the two loses the AIFF offer, while AIFF with WAV has no format in common and keeps all
    // three.
    const std::vector<Case> cases{
        {{typed("a.m4a", "com.apple.m4a-audio"), typed("b.m4a", "com.apple.m4a-audio")}, {each(wav), each(aiff)}},
        {{typed("a.aifc", "public.aifc-audio")}, {m4a, wav}},
        {{typed("a.aif", "public.aiff-audio"), typed("b.aifc", "public.aifc-audio")}, {each(m4a), each(wav)}},
        {{typed("a.aiff", "public.aiff-audio"), typed("b.wav", "com.microsoft.waveform-audio")}, {each(m4a), each(wav), each(aiff)}},
        {{typed("a.mp3", "public.mp3")}, {m4a, wav, aiff}},
        {{typed("a.wav", "com.microsoft.waveform-audio")}, {m4a, aiff}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(converter.offers(cases[i].files, {}), cases[i].expected) << "case " << i;
}

TEST_F(AudioConverterTest, TheBitDepthIs24OnlyForDeepLinearPCM) {
    struct Case {
        AVCodecID codec;
        int bitsPerCodedSample;
        int expected;
    };
    // Linear PCM deeper than 16 bits gives 24, even from 32 or 64 bits, and anything shallower
    // gives 16. FLAC shows that the codec counts as well as the depth: its 24 bits still give 16.
    for (const Case& c : std::vector<Case>{
             {AV_CODEC_ID_PCM_S16LE, 16, 16},
             {AV_CODEC_ID_PCM_U8, 8, 16},
             {AV_CODEC_ID_PCM_S24LE, 24, 24},
             {AV_CODEC_ID_PCM_S24BE, 24, 24},
             {AV_CODEC_ID_PCM_S32LE, 32, 24},
             {AV_CODEC_ID_PCM_F32LE, 32, 24},
             {AV_CODEC_ID_PCM_F64BE, 64, 24},
             {AV_CODEC_ID_PCM_MULAW, 8, 16},
             {AV_CODEC_ID_AAC, 0, 16},
             {AV_CODEC_ID_MP3, 0, 16},
             {AV_CODEC_ID_FLAC, 24, 16},  // compressed, however deep
         }) {
        AVCodecParameters parameters{};
        parameters.codec_id = c.codec;
        parameters.bits_per_coded_sample = c.bitsPerCodedSample;
        EXPECT_EQ(AudioConverter::pcmBitDepth(parameters), c.expected) << avcodec_get_name(c.codec);
    }
}

TEST_F(AudioConverterTest, WritesPCMAtTheSourcesRateAndChannels) {
    struct Case {
        InputFile input;
        AudioFormat format;
        std::string savedAs;
        test::SoundFileFacts expected;
        long tolerance;  // frames, for compressed sources whose length is the codec's
    };
    // Rate and channel count carry over, up to six channels, while byte order follows the
    // container: big-endian in AIFF, little-endian in WAV. "float.wav" is converted to its own
    // format, so its plain name is taken and the result gets " (1)".
    const std::vector<Case> cases{
        {soundFile("deep.wav", false, 24, 48000, 2, 30000), AudioFormat::aiff, "deep.aiff", {"AIFF", 24, true, 48000, 2, 30000}, 0},
        {soundFile("plain.aiff", true, 16, 22050, 1, 10000), AudioFormat::wav, "plain.wav", {"WAV", 16, false, 22050, 1, 10000}, 0},
        {soundFile("wide.wav", false, 32, 44100, 1, 5000), AudioFormat::aiff, "wide.aiff", {"AIFF", 24, true, 44100, 1, 5000}, 0},
        {clip("float.wav", tone("wav", "pcm_f32le", 32000, 1, 8000)), AudioFormat::wav, "float (1).wav", {"WAV", 24, false, 32000, 1, 8000}, 0},
        {clip("six.wav", tone("wav", "pcm_s16le", 48000, 6, 4800)), AudioFormat::aiff, "six.aiff", {"AIFF", 16, true, 48000, 6, 4800}, 0},
        {clip("song.m4a", tone("ipod", "aac", 44100, 2, 44100)), AudioFormat::wav, "song.wav", {"WAV", 16, false, 44100, 2, 44100}, 1024},
    };
    for (const Case& c : cases) {
        const ConversionOutcome outcome = run(c.format, {c.input});
        ASSERT_EQ(outcome.saved.size(), 1u) << c.input.url;
        const std::string& name = c.savedAs;
        EXPECT_EQ(outcome.saved[0], folder / name);
        const auto facts = test::readSoundFile(outcome.saved[0]);
        ASSERT_TRUE(facts) << name;
        EXPECT_EQ(facts->container, c.expected.container) << name;
        EXPECT_EQ(facts->bits, c.expected.bits) << name;
        EXPECT_EQ(facts->bigEndian, c.expected.bigEndian) << name;
        EXPECT_EQ(facts->rate, c.expected.rate) << name;
        EXPECT_EQ(facts->channels, c.expected.channels) << name;
        // The tolerance is zero for PCM sources, which must keep every frame. The AAC source may
        // differ by 1024, the length of one AAC frame.
        EXPECT_NEAR(facts->frames, c.expected.frames, c.tolerance) << name;
    }
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(AudioConverterTest, ASoundOfNoFramesGivesAnEmptyFile) {
    // A header without samples is a valid sound, so rate and channels must still reach the output.
    const InputFile empty = clip("empty.wav", tone("wav", "pcm_s16le", 44100, 2, 0));
    const ConversionOutcome outcome = run(AudioFormat::aiff, {empty});
    ASSERT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "empty.aiff"});
    const auto facts = test::readSoundFile(folder / "empty.aiff");
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->frames, 0);
    EXPECT_EQ(facts->rate, 44100);
    EXPECT_EQ(facts->channels, 2);
    // Dividing by a length of zero would give no usable fraction, so only the start and the end
    // are reported.
    EXPECT_EQ(progressCalls, (std::vector<std::pair<double, int>>{{0, 1}, {1, 1}})) << "no fraction for no frames";
}

TEST_F(AudioConverterTest, ReportsAfterEachBufferOfFrames) {
    const InputFile source = soundFile("long.wav", false, 16, 44100, 1, 100000);
    EXPECT_EQ(run(AudioFormat::aiff, {source}).saved.size(), 1u);
    // A buffer holds 65536 frames. The first brings progress to 0.65536, the second takes the
    // remaining 34464 and reaches 1, and the finished file reports 1 once more. The doubles are
    // compared exactly.
    EXPECT_EQ(progressCalls, (std::vector<std::pair<double, int>>{{0, 1}, {65536.0 / 100000, 1}, {1, 1}, {1, 1}}));
}

TEST_F(AudioConverterTest, CancellingDuringPCMLeavesNothing) {
    const InputFile first = soundFile("first.wav", false, 16, 8000, 1, 100);
    const InputFile second = soundFile("second.wav", false, 16, 44100, 1, 300000);
    std::stop_source stop;
    const ConversionOutcome outcome = converter.run(
        Conversion::audio(AudioFormat::aiff), {first, second}, ConversionSettings{},
        [&](double done, int) {
            // Finished files count as whole numbers, so the first file ends at exactly 1 and the
            // second's first buffer reports about 1.22, from 65536 of 300000 frames. Stopping at
            // 1.0 itself would cancel before the second file had written anything.
            if (done > 1.0) stop.request_stop();  // the second file's first buffer is written
        },
        stop.get_token());
    // Cancelling is not a failure: the file already finished stays saved, and the half-written one
    // is listed neither as saved nor as failed.
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "first.aiff"});
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(names(), (std::set<std::string>{"first.wav", "second.wav", "first.aiff"}));
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(AudioConverterTest, ConvertsToM4ACopyingAACAsItIs) {
    const InputFile wav = soundFile("voice.wav", false, 16, 44100, 2, 44100);
    const InputFile m4a = clip("song.m4a", tone("ipod", "aac", 48000, 2, 48000));
    const ConversionOutcome outcome = run(AudioFormat::m4a, {wav, m4a});
    // The M4A source already holds its own name, so its copy is numbered.
    EXPECT_EQ(outcome.saved, (std::vector<std::filesystem::path>{folder / "voice.m4a", folder / "song (1).m4a"}));
    const auto encoded = test::probeMedia(folder / "voice.m4a");
    ASSERT_TRUE(encoded);
    // Brands are four characters long, hence the blank at the end.
    EXPECT_EQ(encoded->brand, "M4A ");
    EXPECT_EQ(encoded->codecs(), std::vector<std::string>{"aac"});
    EXPECT_EQ(encoded->streams[0].sampleRate, 44100);
    EXPECT_EQ(encoded->streams[0].channels, 2);
    EXPECT_NEAR(encoded->duration, 1.0, 0.05);
    const auto copied = test::probeMedia(folder / "song (1).m4a");
    ASSERT_TRUE(copied);
    // An equal number of packets in source and copy is the sign that the AAC was passed through.
    EXPECT_EQ(copied->streams[0].packets, test::probeMedia(m4a.url)->streams[0].packets);
    EXPECT_TRUE(scratchIsEmpty());
}

// Sound cut from a recording keeps the time it had there: the M4A starts at zero all the same and
// lasts as long, copied or encoded again.
TEST_F(AudioConverterTest, M4AOfSoundThatStartsLateStartsAtZero) {
    const auto late = [](ClipSpec spec, double start) {
        spec.start = start;
        return spec;
    };
    // FLAC has to be encoded again for M4A, while AAC can be copied, so the two rows take both
    // ways.
    const std::vector<std::pair<std::string, ClipSpec>> cases{
        {"cut.mka", late(tone("matroska", "flac"), 1800.25)},
        {"cut.m4a", late(tone("ipod", "aac"), 5.0)},
    };
    for (const auto& [name, spec] : cases) {
        SCOPED_TRACE(name);
        const InputFile input = clip(name, spec);
        const auto source = test::probeMedia(input.url);
        ASSERT_TRUE(source);
        // Makes sure that the source really starts late; otherwise a start of zero in the result
        // would prove nothing.
        ASSERT_NEAR(source->start, spec.start, 0.05);
        const ConversionOutcome outcome = run(AudioFormat::m4a, {input});
        ASSERT_EQ(outcome.saved.size(), 1u);
        const auto saved = test::probeMedia(outcome.saved[0]);
        ASSERT_TRUE(saved);
        EXPECT_NEAR(saved->start, 0.0, 0.001);
        // 24000 samples at 48000 a second last half a second. A start time that was kept would
        // show up here as extra length.
        EXPECT_NEAR(saved->duration, 0.5, 0.05);
    }
}

TEST_F(AudioConverterTest, BadSoundFilesFailWithTheirMessage) {
    test::writeFile(folder / "no-rate.wav", test::wavClaimingRate(0, 4000));
    const InputFile noRate = asInput(folder / "no-rate.wav");
    const InputFile text = file("notes.mp3", "not a song");
    ClipSpec lockedSpec = tone("ipod", "aac");
    lockedSpec.encrypted = true;
    const InputFile locked = clip("locked.m4a", lockedSpec);
    const InputFile good = soundFile("good.wav", false, 16, 8000, 1, 800);
    const std::string unreadable = "Ostrel couldn't open this sound file.";
    const std::string protectedText = "This file is copy protected, so it can't be converted.";

    // The good file comes last, which shows that failures before it do not end the run.
    const ConversionOutcome wav = run(AudioFormat::aiff, {noRate, text, good});
    EXPECT_EQ(wav.failures, (std::vector<ConversionFailure>{{"no-rate.wav", unreadable}, {"notes.mp3", unreadable}}));
    EXPECT_EQ(wav.saved, std::vector<std::filesystem::path>{folder / "good.aiff"});

    const ConversionOutcome m4a = run(AudioFormat::m4a, {noRate, text, locked});
    // The same two damaged files give the same message on the M4A route, and the protected one is
    // told apart from them.
    EXPECT_EQ(m4a.failures, (std::vector<ConversionFailure>{{"no-rate.wav", unreadable},
                                                            {"notes.mp3", unreadable},
                                                            {"locked.m4a", protectedText}}));
    EXPECT_TRUE(m4a.saved.empty());
    // Only the sources and the one good result are there, so failed conversions leave no partial
    // files.
    EXPECT_EQ(names(), (std::set<std::string>{"no-rate.wav", "notes.mp3", "locked.m4a", "good.wav", "good.aiff"}));
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(AudioConverterTest, AnUnwritableFolderFailsBeforeDecoding) {
    const InputFile good = soundFile("good.wav", false, 16, 8000, 1, 800);
    test::FaultyCalls calls;
    // The access check is made to fail with EACCES, so the case needs no real change of
    // permissions and gives the same result even when run as root.
    calls.accessError = EACCES;
    const AudioConverter refused(calls);
    const ConversionOutcome outcome = refused.run(Conversion::audio(AudioFormat::aiff), {good}, ConversionSettings{}, {}, {});
    // The message names only the last part of the folder's path, and the failure is listed under
    // the source's name.
    EXPECT_EQ(outcome.failures,
              (std::vector<ConversionFailure>{{"good.wav", "Can't save in \u201C" + folder.path().filename().string() +
                                                               "\u201D: permission denied. Choose another folder in Settings."}}));
    EXPECT_EQ(names(), std::set<std::string>{"good.wav"});
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(AudioConverterTest, SoundIsMadeWhereNobodyElseCanReadItUntilItHasItsName) {
    const InputFile source = soundFile("long.wav", false, 16, 44100, 2, 200000);
    for (const AudioFormat format : {AudioFormat::aiff, AudioFormat::m4a}) {
        std::vector<std::string> seen;
        // Taken anew for each format, so the AIFF saved in the first round is not mistaken for an
        // unfinished file in the second.
        const std::set<std::string> before = names();
        const ConversionOutcome outcome = converter.run(
            Conversion::audio(format), {source}, ConversionSettings{},
            [&](double done, int) {
                // At 0 the work has not begun, and at 1 the result may already have its final
                // name, so only the reports in between are looked at.
                if (done <= 0 || done >= 1) return;
                // Under way: nothing in the shared temporary folder, nothing to see in the output folder.
                for (const auto& name : test::listFolder(scratch.path())) seen.push_back("temporary folder: " + name);
                for (const auto& name : names()) {
                    if (!before.count(name)) seen.push_back("output folder: " + name);
                }
            },
            {});
        ASSERT_EQ(outcome.saved.size(), 1u) << title(format);
        // The message is built only when the check fails, so front() is never called on an empty
        // list.
        EXPECT_TRUE(seen.empty()) << title(format) << ": " << seen.front();
        struct stat status {};
        ASSERT_EQ(::stat(outcome.saved[0].c_str(), &status), 0);
        // The mask can be read only by setting it, so it is changed for a moment and put back at
        // once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // However private the file was while being made, the saved one has the ordinary
        // permissions of a new file: 0644 under a mask of 022.
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << title(format);
    }
}

TEST_F(AudioConverterTest, AReadOnlyDiskIsNotAMissingPermission) {
    const InputFile good = soundFile("good.wav", false, 16, 8000, 1, 800);
    const auto archive = folder / "Archive";
    std::filesystem::create_directory(archive);
    // The source stays in the writable folder outside the mount, so only saving can fail.
    const test::MountedDisk disk(archive, "1m", test::MountedDisk::Access::readOnly);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a read-only file system here";
    ConversionSettings settings;
    settings.destination = OutputDestination::folder(archive);
    const std::string readOnly = "Can't save in \u201CArchive\u201D: the disk is read-only. Choose another folder in Settings.";
    for (const AudioFormat format : {AudioFormat::aiff, AudioFormat::m4a}) {
        // Both formats must give this same message, which differs from the one for a denied
        // permission.
        const ConversionOutcome outcome = converter.run(Conversion::audio(format), {good}, settings, {}, {});
        EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"good.wav", readOnly}})) << title(format);
    }
}

} // namespace
} // namespace ostrel
