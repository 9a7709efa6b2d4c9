// The video converter's GIF path: frame times, frame size, and the frames picked from the movie
// and handed to the GIF writer.
#include "media/VideoConverter.h"

#include "combine/GIFWriter.h"
#include "media/DisplayMatrix.h"
#include "media/FilterChain.h"
#include "media/MediaSource.h"
#include "media/StreamDecoder.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace ostrel {

namespace {

// Times closer than this are the same moment: a picture's time and a GIF frame's time come from
// different time bases.
constexpr double sameMoment = 1e-6;

// Turns picked movie frames into GIF frames: scaled to the GIF's size, turned upright, RGBA. The
// last one made is kept, so a picture picked for several times is made once.
class FrameMaker {
public:
    FrameMaker(FrameSize size, int turns, AVRational timeBase) : size_(size), turns_(turns), timeBase_(timeBase) {}

    const RGBAImage& make(AVFrame* picture) {
        if (!filters_) filters_.emplace(FilterChain::forVideo(*picture, timeBase_, description()));
        filters_->push(picture);
        bool made = false;
        filters_->drain([this, &made](AVFrame* out) {
            copy(*out);
            made = true;
        });
        if (!made) throw ConversionError::encodingFailed("GIF");
        return image_;
    }

private:
    std::string description() const {
        return FilterChain::scaledUpright(size_.width, size_.height, turns_) + ",format=rgba";
    }

    void copy(const AVFrame& frame) {
        const auto row = static_cast<std::size_t>(frame.width) * 4;
        image_.width = frame.width;
        image_.height = frame.height;
        image_.pixels.resize(row * static_cast<std::size_t>(frame.height));
        for (int y = 0; y < frame.height; ++y) {
            std::memcpy(image_.pixels.data() + static_cast<std::size_t>(y) * row,
                        frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0], row);
        }
    }

    FrameSize size_;
    int turns_;
    AVRational timeBase_;
    std::optional<FilterChain> filters_;
    RGBAImage image_;
};

} // namespace

std::vector<MediaTime> VideoConverter::gifTimes(double duration) {
    const double seconds = std::clamp(std::isfinite(duration) ? duration : 0.0, 0.0, gifMaxSeconds);
    // A hair of slack so that 2.3 s, held as 2.29999…, still makes 23 tenths.
    const auto whole = static_cast<std::int64_t>(std::floor(seconds * gifFrameRate + 1e-9));
    const std::int64_t count = whole >= 2 ? whole : 1;
    const auto step = static_cast<std::int64_t>(gifTimescale / gifFrameRate);
    std::vector<MediaTime> times;
    for (std::int64_t i = 0; i < count; ++i) times.push_back(MediaTime{step * i, gifTimescale});
    return times;
}

FrameSize VideoConverter::gifFrameSize(PictureSize picture) {
    const double width = std::max(1.0, std::round(picture.width));
    const double height = std::max(1.0, std::round(picture.height));
    if (width <= gifMaxWidth) return FrameSize{static_cast<int>(width), static_cast<int>(height)};
    return FrameSize{gifMaxWidth, std::max(1, static_cast<int>(std::round(gifMaxWidth / width * height)))};
}

Bytes VideoConverter::gif(MediaSource& source, double duration, PictureSize picture, const FractionCallback& fraction) {
    const std::vector<MediaTime> times = gifTimes(duration);
    const std::size_t count = times.size();
    const std::stop_token& stop = source.stop();
    GIFWriter writer(static_cast<int>(count), gifFrameDelay);
    try {
        const int index = source.videoStream();
        if (index < 0) throw ConversionError::unreadableVideo();
        const AVStream& stream = *source.stream(index);
        source.keepOnly({index});
        StreamDecoder decoder(stream);
        FrameMaker maker(gifFrameSize(picture), DisplayMatrix::of(stream).clockwiseQuarterTurns(), stream.time_base);

        // The picture for the next time is the one shown then: the latest decoded that starts at or
        // before it, or the movie's first picture when that starts a little after it (within the
        // tolerance). It is settled when a later picture arrives or the movie ends.
        std::optional<double> origin;
        if (stream.start_time != AV_NOPTS_VALUE) origin = ffmpeg::seconds(stream.start_time, stream.time_base);
        const ffmpeg::Frame held = ffmpeg::newFrame();
        bool holding = false;
        bool made = false;  // the writer's last frame was made from the held picture
        const RGBAImage* last = nullptr;
        double time = 0;
        std::size_t next = 0;
        std::size_t added = 0;

        const auto settle = [&] {
            throwIfCancelled(stop);
            ++next;
            if (!holding) return;  // nothing before this time: no frame
            if (!made) {
                last = &maker.make(held.get());
                made = true;
            }
            writer.add(*last);
            ++added;
            if (fraction) fraction(static_cast<double>(added) / static_cast<double>(count));
        };
        const auto take = [&](AVFrame* frame) {
            if (frame->pts != AV_NOPTS_VALUE) time = ffmpeg::seconds(frame->pts, stream.time_base);
            if (!origin) origin = time;
            const double at = time - *origin;
            while (next < count && at > times[next].seconds() + sameMoment) {
                if (!holding && at <= times[next].seconds() + gifTimeTolerance) break;
                settle();
            }
            if (next >= count) return;
            av_frame_unref(held.get());
            if (av_frame_ref(held.get(), frame) < 0) throw std::bad_alloc();
            holding = true;
            made = false;
        };

        // A picture that cannot be decoded is passed over: the one shown before it stands in for it.
        // Without one before it, its times get no frame and the file fails below.
        const ffmpeg::Packet packet = ffmpeg::newPacket();
        while (next < count && source.read(packet.get())) {
            if (packet->stream_index == index) decoder.decodeWhatItCan(packet.get(), take);
            av_packet_unref(packet.get());
        }
        if (next < count) decoder.decodeWhatItCan(nullptr, take);
        while (next < count) settle();  // past the last picture, which stands in for the rest
        throwIfCancelled(stop);
        if (added < count) throw ConversionError::unreadableVideo();
    } catch (const DamagedMedia&) {
        throw ConversionError::unreadableVideo();
    } catch (const std::runtime_error&) {
        throw ConversionError::encodingFailed("GIF");
    }
    return writer.finish();
}

} // namespace ostrel
