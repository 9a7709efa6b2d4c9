/*
 * Writes small media files into the fixture's folder and checks what MediaInfo::load tells about
 * them. A file with something to play gives a MediaInfo, whose fields may still say that there is
 * no picture or that nothing may be exported. A file that cannot be read, that merely points at
 * another one, or whose load was cancelled gives nullopt. Where a refusal could have a second
 * cause, a matching good file is loaded too, so that the refusal is pinned on the one difference.
 */
#include "MediaFixture.h"
#include "media/MediaInfo.h"

#include <fstream>

namespace ostrel {
namespace {

using test::ClipSpec;

class MediaInfoTest : public test::MediaFixture {};

// The table below expects 1.5 s and 64 by 36 for these 15 frames, so it counts on ClipSpec's
// defaults for rate and size.
ClipSpec silentVideo() {
    ClipSpec spec;
    spec.muxer = "mov";
    spec.frames = 15;
    return spec;
}

// 24000 samples at 48000 a second make the 0.5 s that the table expects.
ClipSpec soundOnly(const std::string& muxer, const std::string& codec) {
    ClipSpec spec;
    spec.muxer = muxer;
    spec.sampleRate = 48000;
    spec.channels = 2;
    spec.samples = 24000;
    spec.audioCodec = codec;
    return spec;
}

TEST_F(MediaInfoTest, ReadsDurationPictureAndSound) {
    // A quarter turn either way swaps the sides: 64 by 36 is reported as 36 by 64, as a viewer
    // sees it.
    ClipSpec rotated = test::clipWithSound(1.0);
    rotated.rotation = 90;
    ClipSpec rotatedBack = rotated;
    rotatedBack.rotation = -90;
    // Cover art is stored as a video stream, yet the file must still count as having no picture.
    ClipSpec covered = soundOnly("ipod", "aac");
    covered.coverArt = true;

    struct Case {
        std::string name;
        ClipSpec spec;
        double duration;
        std::optional<PictureSize> picture;
        bool sound;
    };
    const std::vector<Case> cases{
        {"movie.mp4", test::clipWithSound(2.0), 2.0, PictureSize{64, 36}, true},
        {"silent.mov", silentVideo(), 1.5, PictureSize{64, 36}, false},
        {"tone.m4a", soundOnly("ipod", "aac"), 0.5, std::nullopt, true},
        {"tone.wav", soundOnly("wav", "pcm_s24le"), 0.5, std::nullopt, true},
        {"quarter.mp4", rotated, 1.0, PictureSize{36, 64}, true},
        {"other-quarter.mp4", rotatedBack, 1.0, PictureSize{36, 64}, true},
        {"covered.m4a", covered, 0.5, std::nullopt, true},
    };
    for (const Case& c : cases) {
        const InputFile file = clip(c.name, c.spec);
        const std::optional<MediaInfo> info = MediaInfo::load(file.url);
        ASSERT_TRUE(info) << c.name;
        // Compressed sound comes in whole codec frames, 1024 samples or about 21 ms for AAC at 48
        // kHz, so the length is not compared exactly.
        EXPECT_NEAR(info->duration, c.duration, 0.05) << c.name;
        EXPECT_EQ(info->pictureSize, c.picture) << c.name;
        EXPECT_EQ(info->hasSound, c.sound) << c.name;
        EXPECT_TRUE(info->isExportable) << c.name;
    }
}

// Protection changes exportability alone: size and sound are still told, which lets callers give a
// reason instead of treating the file as unreadable.
TEST_F(MediaInfoTest, EncryptedContentIsNotExportable) {
    ClipSpec spec = test::clipWithSound(1.0);
    spec.encrypted = true;
    const std::optional<MediaInfo> info = MediaInfo::load(clip("locked.mp4", spec).url);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->isExportable);
    EXPECT_EQ(info->pictureSize, (PictureSize{64, 36}));
    EXPECT_TRUE(info->hasSound);
}

// The load succeeds and just the picture is dropped, so the sound of such a file stays usable.
TEST_F(MediaInfoTest, APictureOfAbsurdSizeIsNoPicture) {
    test::writeClaimedPictureSize(folder / "huge.mkv", 60000, 60000);
    const std::optional<MediaInfo> info = MediaInfo::load(folder / "huge.mkv");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pictureSize, std::nullopt);
    EXPECT_TRUE(info->hasSound);
}

TEST_F(MediaInfoTest, WhatIsNotAReadableMediaFileGivesNothing) {
    // Cut short before its index (which comes last), or only a piece of the header.
    test::writeClip(folder / "whole.mp4", test::clipWithSound(1.0));
    const Bytes whole = test::readFile(folder / "whole.mp4");
    test::writeFile(folder / "cut.mp4", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
    test::writeFile(folder / "stub.mp4", Bytes(whole.begin(), whole.begin() + 40));
    test::writeFile(folder / "notes.mp4", "These are notes, not a movie.\n");
    test::writeFile(folder / "empty.mp4", "");
    test::writeSubtitlesOnly(folder / "subtitles.mkv");
    test::writeFile(folder / "no-rate.wav", test::wavClaimingRate(0, 800));

    // The last name is not written above: a path without a file gives nullopt as well and does not
    // throw.
    for (const char* name : {"cut.mp4", "stub.mp4", "notes.mp4", "empty.mp4", "subtitles.mkv", "no-rate.wav", "missing.mp4"}) {
        EXPECT_EQ(MediaInfo::load(folder / name), std::nullopt) << name;
    }
    // The same header with a real rate is read.
    test::writeFile(folder / "rate.wav", test::wavClaimingRate(8000, 800));
    EXPECT_TRUE(MediaInfo::load(folder / "rate.wav"));
}

TEST_F(MediaInfoTest, FilesThatNameOtherFilesOrAddressesAreNotFollowed) {
    test::writeClip(folder / "real.mp4", test::clipWithSound(1.0));
    // Shows that the target itself can be read, so the refusals below come from the indirection.
    ASSERT_TRUE(MediaInfo::load(folder / "real.mp4"));
    const std::string real = (folder / "real.mp4").string();
    // A playlist and a concatenation script, each naming a movie that is there to be read.
    test::writeFile(folder / "playlist.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:1.0,\n" + real + "\n#EXT-X-ENDLIST\n");
    test::writeFile(folder / "script.mp4", "ffconcat version 1.0\nfile '" + real + "'\n");
    test::writeFile(folder / "remote.m3u8.mp4",
                    "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:1.0,\nhttp://127.0.0.1:9/segment.ts\n#EXT-X-ENDLIST\n");
    // The names all end in .mp4, but the demultiplexer library recognises formats by content, so
    // an extension alone would not keep these out.
    for (const char* name : {"playlist.mp4", "script.mp4", "remote.m3u8.mp4"}) {
        EXPECT_EQ(MediaInfo::load(folder / name), std::nullopt) << name;
    }
}

TEST_F(MediaInfoTest, ACancelledLoadGivesNothing) {
    const InputFile file = clip("movie.mp4", test::clipWithSound(1.0));
    // The stop is requested before the load starts, on a file that would otherwise be readable.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(MediaInfo::load(file.url, stop.get_token()), std::nullopt);
}

} // namespace
} // namespace ostrel
