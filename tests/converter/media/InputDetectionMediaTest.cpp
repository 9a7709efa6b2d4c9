// Detection of movies and sounds of every container the media reader opens, on files the media
// library writes now: the name says what a file is, its first bytes have the last word when they
// show another kind of content, and each file detected opens for the converters.
#include "MediaClips.h"
#include "TempFolder.h"
#include "image/VipsRuntime.h"
#include "media/MediaInfo.h"
#include "registry/ConverterRegistry.h"
#include "vocabulary/InputFile.h"

#include <vips/vips.h>

#include <gtest/gtest.h>

#include <optional>

namespace ostrel {
namespace {

using test::ClipSpec;

// An empty `audioCodec` leaves `sampleRate` at 0, and the writer then opens no sound stream. With
// sound the clip holds 9600 samples at 48000 a second, 0.2 seconds, beside 5 pictures that last
// 0.5 seconds at the default rate. Rows with MPEG-2 pictures pass 25 because that format codes a
// fixed set of frame rates and 10 is not among them.
ClipSpec movie(const std::string& muxer, const std::string& videoCodec, const std::string& audioCodec, int fps = 10) {
    ClipSpec spec;
    spec.muxer = muxer;
    spec.frames = 5;
    spec.width = 64;
    spec.height = 48;
    spec.fps = fps;
    spec.videoCodec = videoCodec;
    if (!audioCodec.empty()) {
        spec.sampleRate = 48000;
        spec.samples = 9600;
        spec.audioCodec = audioCodec;
    }
    return spec;
}

// Starts from a movie and takes the pictures away: with `frames` at 0 the writer skips its video
// part, so the empty video codec name is not looked up.
ClipSpec sound(const std::string& muxer, const std::string& codec) {
    ClipSpec spec = movie(muxer, "", codec);
    spec.frames = 0;
    return spec;
}

// `name` and `clip` are independent: the name is what detection reads first, the clip decides the
// bytes in the file. In some rows they disagree on purpose, as in "film.ogg", which holds Theora
// pictures and must come out as video.
struct Row {
    std::string name;
    std::optional<ClipSpec> clip;  // absent: a PNG picture
    InputKind kind;
    std::string type;
};

TEST(InputDetectionTest, MoviesAndSoundsOfEveryContainerTheReaderOpens) {
    ClipSpec mts = movie("mpegts", "mpeg2video", "ac3", 25);
    // In this mode each transport packet carries four extra bytes in front, 192 instead of 188, so
    // the sync byte stands at offset 4 rather than 0. The row "camera" has no extension and
    // depends on detection finding it there.
    mts.muxerOptions = {{"mpegts_m2ts_mode", "1"}};
    const ClipSpec aifc = sound("aiff", "pcm_s16le");  // little-endian samples: an AIFF-C file
    const ClipSpec wmv = movie("asf", "wmv2", "wmav2");
    const ClipSpec theora = movie("ogg", "libtheora", "libvorbis");
    const std::vector<Row> rows{
        // Named as what they are.
        {"tone.aifc", aifc, InputKind::audio, "public.aifc-audio"},
        {"tone.afc", aifc, InputKind::audio, "public.aifc-audio"},
        {"tone.aif", aifc, InputKind::audio, "public.aiff-audio"},
        {"broadcast.ts", movie("mpegts", "mpeg2video", "ac3", 25), InputKind::video, "public.mpeg-2-transport-stream"},
        {"camera.mts", mts, InputKind::video, "public.mpeg-2-transport-stream"},
        {"disc.m2ts", movie("mpegts", "mpeg2video", "ac3", 25), InputKind::video, "public.mpeg-2-transport-stream"},
        {"clip.wmv", wmv, InputKind::video, "com.microsoft.windows-media-wmv"},
        {"voice.wma", sound("asf", "wmav2"), InputKind::audio, "com.microsoft.windows-media-wma"},
        {"clip.ogv", theora, InputKind::video, "org.xiph.ogv"},
        {"voice.opus", sound("ogg", "libopus"), InputKind::audio, "org.xiph.opus"},
        {"song.ogg", sound("ogg", "libvorbis"), InputKind::audio, "org.xiph.ogg-audio"},
        {"raw.m2v", movie("mpeg2video", "mpeg2video", "", 25), InputKind::video, "public.mpeg-2-video"},
        {"program.mpg", movie("mpeg", "mpeg2video", "mp2", 25), InputKind::video, "public.mpeg"},
        {"clip.avi", movie("avi", "mjpeg", ""), InputKind::video, "public.avi"},
        {"clip.flv", movie("flv", "flv", ""), InputKind::video, "com.adobe.flash.video"},
        {"clip.mkv", movie("matroska", "mpeg4", "libvorbis"), InputKind::video, "org.matroska.mkv"},
        {"voice.mka", sound("matroska", "libvorbis"), InputKind::audio, "org.matroska.mka"},
        {"tone.caf", sound("caf", "pcm_s16le"), InputKind::audio, "com.apple.coreaudio-format"},
        {"tone.au", sound("au", "pcm_s16be"), InputKind::audio, "public.ulaw-audio"},
        {"tone.flac", sound("flac", "flac"), InputKind::audio, "org.xiph.flac"},
        {"tone.ac3", sound("ac3", "ac3"), InputKind::audio, "public.ac3-audio"},
        // The first bytes show another kind than the name.
        {"film.ogg", theora, InputKind::video, "org.xiph.ogv"},
        {"music.ogv", sound("ogg", "libvorbis"), InputKind::audio, "org.xiph.ogg-audio"},
        {"photo.mp4", std::nullopt, InputKind::image, "public.png"},
        {"voice.mp4", sound("mp4", "aac"), InputKind::video, "public.mpeg-4"},  // an MP4 may hold sound alone
        {"song.m4a", sound("mp4", "aac"), InputKind::audio, "com.apple.m4a-audio"},
        // Without a telling name the first bytes decide.
        {"windows-media", wmv, InputKind::video, "com.microsoft.windows-media-wmv"},
        {"camera", mts, InputKind::video, "public.mpeg-2-transport-stream"},
        {"aiff-c", aifc, InputKind::audio, "public.aifc-audio"},
    };
    // The rows share one folder, so each needs a name of its own; a repeated name would overwrite
    // the earlier file.
    test::TempFolder folder;
    for (const Row& row : rows) {
        const std::filesystem::path path = folder / row.name;
        if (row.clip) {
            // A clip that cannot be written ends the whole test, since it tells of the media
            // library and not of detection. The failures further down skip to the next row
            // instead.
            ASSERT_NO_THROW(test::writeClip(path, *row.clip)) << row.name;
        } else {
            ASSERT_TRUE(startVips());
            VipsImage* picture = nullptr;
            // On success the caller owns one reference to the picture, released below. Saving is
            // checked with EXPECT rather than ASSERT, because an ASSERT would return before that
            // release.
            ASSERT_EQ(vips_black(&picture, 8, 8, nullptr), 0);
            EXPECT_EQ(vips_pngsave(picture, path.c_str(), nullptr), 0);
            g_object_unref(picture);
        }
        const std::optional<InputFile> file = InputFile::detect(path);
        // The failure is recorded and the row left, since the checks below dereference `file`; the
        // remaining rows still run.
        if (!file) {
            ADD_FAILURE() << row.name << " is not taken";
            continue;
        }
        EXPECT_EQ(file->kind, row.kind) << row.name;
        EXPECT_EQ(file->typeIdentifier, row.type) << row.name;
        // The PNG row ends here, as its file holds no movie or sound for the media reader to open.
        if (!row.clip) continue;
        const std::optional<MediaInfo> info = MediaInfo::load(path);
        if (!info) {
            ADD_FAILURE() << row.name << " does not open";
            continue;
        }
        // What the reader finds is compared with what was written, not with the detected kind.
        // "voice.mp4" shows the difference: it is detected as video, yet was written with 0 frames
        // and must report no picture size.
        EXPECT_EQ(info->pictureSize.has_value(), row.clip->frames > 0) << row.name;
        EXPECT_EQ(info->hasSound, row.clip->sampleRate > 0) << row.name;
        EXPECT_FALSE(ConverterRegistry::standard().offers({*file}).empty()) << row.name << " is offered nothing";
    }
}

TEST(InputDetectionTest, AnAIFFCFileIsOfferedM4AAndWAV) {
    test::TempFolder folder;
    test::writeClip(folder / "Tone.aifc", sound("aiff", "pcm_s16le"));
    const Bytes head = test::readFile(folder / "Tone.aifc");
    // The form type stands in bytes 8 to 11, after "FORM" and a four-byte length, so the range
    // below needs at least 12 bytes to stay inside the buffer.
    ASSERT_GE(head.size(), 12u);
    ASSERT_EQ(std::string(head.begin() + 8, head.begin() + 12), "AIFC") << "the library wrote an AIFF-C file";
    const std::optional<InputFile> file = InputFile::detect(folder / "Tone.aifc");
    ASSERT_TRUE(file);
    std::vector<std::string> titles;
    for (const ConversionOffer& offer : ConverterRegistry::standard().offers({*file})) titles.push_back(offer.title);
    // Compares the order of the offers as well as their titles.
    EXPECT_EQ(titles, (std::vector<std::string>{"M4A", "WAV"}));
}

} // namespace
} // namespace ostrel
