#include "MediaClips.h"
#include "MediaProbe.h"
#include "TempFolder.h"
#include "media/MediaSink.h"
#include "media/MediaSource.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ostrel {
namespace {

// A stream that never tells when it begins (it has no packets at all) holds the others back only
// so long: past as many packets or as many bytes as may wait, the file's start is fixed from the
// streams that told and what waited is written.
TEST(MediaSinkTest, AStreamThatNeverBeginsHoldsTheOthersBackOnlySoLong) {
    struct Case {
        int size;           // bytes a packet
        std::size_t count;  // packets written
    };
    const std::vector<Case> cases{
        {32 << 10, MediaSink::heldPackets + 64},
        {1 << 20, (MediaSink::heldBytes >> 20) + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        test::TempFolder folder;
        test::writeClip(folder / "in.mp4", test::clipWithSound(0.2));
        const std::unique_ptr<MediaSource> source = MediaSource::open(folder / "in.mp4");
        ASSERT_TRUE(source);
        const std::filesystem::path out = folder / "out.mp4";
        {
            MediaSink sink(out, MediaFileType::mpeg4);
            const int pictures = sink.addCopy(*source->stream(source->videoStream()));
            sink.addCopy(*source->stream(source->audioStream()));
            sink.begin();
            // A picture a second from 100 s on.
            const AVRational seconds{1, 1};
            sink.beginsAt(pictures, 100, seconds);
            const ffmpeg::Packet packet = ffmpeg::newPacket();
            for (std::size_t k = 0; k < c.count; ++k) {
                ASSERT_EQ(av_new_packet(packet.get(), c.size), 0);
                std::memset(packet->data, 0x11, static_cast<std::size_t>(c.size));
                packet->pts = packet->dts = 100 + static_cast<std::int64_t>(k);
                packet->duration = 1;
                packet->flags |= AV_PKT_FLAG_KEY;
                sink.write(packet.get(), pictures, seconds);
                av_packet_unref(packet.get());
                if (k + 1 == c.count / 2) {
                    EXPECT_LT(std::filesystem::file_size(out), std::uintmax_t(c.size)) << "waiting";
                }
            }
            EXPECT_GT(std::filesystem::file_size(out), c.count * static_cast<std::size_t>(c.size) / 2) << "written";
            sink.finish();
        }
        const auto written = test::probeMedia(out);
        ASSERT_TRUE(written);
        EXPECT_NEAR(written->start, 0.0, 0.001);
        EXPECT_NEAR(written->duration, static_cast<double>(c.count), 0.001);
        EXPECT_EQ(written->streams.size(), 1u) << "a stream without packets is left out";
    }
}

} // namespace
} // namespace ostrel
