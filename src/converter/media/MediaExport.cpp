/*
 * Copies or re-encodes the streams a preset keeps into one new container. exportMedia checks the
 * folder and has the writer call back with a path to fill. transfer then opens a MediaSink on that
 * path, builds a StreamRoute for each kept stream, begins the sink and sends each packet to the
 * route found under its stream index. The routes are finished before the sink. Cancellation,
 * ConversionError and DamagedMedia pass through unchanged, while other failures become
 * encodingFailed.
 */
#include "media/MediaExport.h"

#include "media/DisplayMatrix.h"
#include "media/MediaSink.h"
#include "media/MediaSource.h"
#include "media/ProgressPacer.h"
#include "media/StreamRoute.h"
#include "text/AsciiCase.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"


namespace ostrel {

namespace {

bool isAAC(const AVStream& stream) { return stream.codecpar->codec_id == AV_CODEC_ID_AAC; }

std::unique_ptr<StreamRoute> soundRoute(const AVStream& stream, MediaSink& sink) {
    return isAAC(stream) ? StreamRoute::copy(stream, sink) : StreamRoute::aac(stream, sink);
}

std::unique_ptr<StreamRoute> pictureRoute(const MediaSource& source, int index, ExportPreset preset,
                                          MediaSink& sink) {
    AVStream& stream = *source.stream(index);
    const DisplayMatrix matrix = DisplayMatrix::of(stream);
    // The box is fitted to the picture as displayed, not as stored. A 1920 × 1080 stream with a
    // quarter turn displays at 1080 × 1920, so p720 encodes it at 720 × 1280, and the route gets
    // the turns to apply.
    const PictureSize displayed = matrix.displayedSize(stream.codecpar->width, stream.codecpar->height);
    const AVRational frameRate = av_guess_frame_rate(source.context(), &stream, nullptr);
    return StreamRoute::h264(stream, frameRate, encodedSize(displayed, preset), matrix.clockwiseQuarterTurns(), sink);
}

// The route of each stream the preset keeps, by stream index; null for the others.
std::vector<std::unique_ptr<StreamRoute>> routesFor(const MediaSource& source, ExportPreset preset, MediaSink& sink) {
    std::vector<std::unique_ptr<StreamRoute>> routes(source.context()->nb_streams);
    const int video = source.videoStream();
    const int audio = source.audioStream();
    switch (preset) {
    case ExportPreset::passthrough:
        for (int index : source.mediaStreams()) routes[index] = StreamRoute::copy(*source.stream(index), sink);
        break;
    case ExportPreset::appleM4A:
        if (audio >= 0) routes[audio] = soundRoute(*source.stream(audio), sink);
        break;
    case ExportPreset::highestQuality:
    case ExportPreset::p1080:
    case ExportPreset::p720:
        if (video >= 0) routes[video] = pictureRoute(source, video, preset, sink);
        if (audio >= 0) routes[audio] = soundRoute(*source.stream(audio), sink);
        break;
    }
    return routes;
}

// Reads the whole file and writes what the preset makes of it into `path`.
void transfer(MediaSource& source, ExportPreset preset, MediaFileType type, const std::filesystem::path& path,
              const FractionCallback& progress) {
    MediaSink sink(path, type);
    // The container's header describes its streams, so the routes are given the sink before begin
    // writes that header.
    std::vector<std::unique_ptr<StreamRoute>> routes = routesFor(source, preset, sink);
    std::vector<int> used;
    for (std::size_t i = 0; i < routes.size(); ++i) {
        if (routes[i]) used.push_back(static_cast<int>(i));
    }
    // Reached, for example, when appleM4A meets a file without sound; exportMedia reports it as
    // encodingFailed.
    if (used.empty()) throw std::runtime_error("The preset keeps nothing of this file.");
    sink.copyMetadata(source.context()->metadata);
    sink.begin();
    source.keepOnly(used);

    ProgressPacer pacer(progress, source.startTime(), source.duration());
    const ffmpeg::Packet packet = ffmpeg::newPacket();
    while (source.read(packet.get())) {
        const auto index = static_cast<std::size_t>(packet->stream_index);
        // routes was sized before reading began, and some demuxers add streams later, so the index
        // is checked against it. Packets of streams without a route are dropped.
        if (index < routes.size() && routes[index]) {
            // The time is taken before send, which receives the packet itself and may change it. A
            // packet with neither time is still sent; it just does not move the progress.
            const std::int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (time != AV_NOPTS_VALUE) pacer.reached(ffmpeg::seconds(time, source.stream(packet->stream_index)->time_base));
            routes[index]->send(packet.get());
        }
        av_packet_unref(packet.get());
    }
    // The sink's trailer closes the container, so whatever the routes still have to write must
    // come before it.
    for (const auto& route : routes) {
        if (route) route->finish();
    }
    sink.finish();
}

} // namespace

bool MediaExport::passthroughCompatible(const MediaSource& source) {
    std::vector<const AVStream*> streams;
    // With no media streams the list stays empty, which acceptsCopies answers with false.
    for (int index : source.mediaStreams()) streams.push_back(source.stream(index));
    return MediaSink::acceptsCopies(streams);
}

std::filesystem::path MediaExport::exportMedia(MediaSource& source, ExportPreset preset, MediaFileType type,
                                               std::string_view ext, const OutputName& base,
                                               const std::filesystem::path& folder, const FractionCallback& progress,
                                               const OutputWriter& writer) {
    writer.checkWritable(folder);
    return writer.writeByName(
        [&](const std::filesystem::path& path) {
            try {
                transfer(source, preset, type, path, progress);
            } catch (const CancellationError&) {
                // These three types already say what the caller needs to know, so they must be
                // caught ahead of the catch-all, which would turn them into encodingFailed.
                throw;
            } catch (const ConversionError&) {
                throw;
            } catch (const DamagedMedia&) {
                throw;
            } catch (...) {
                // A stop request can surface as an ordinary failure from a library call, so it is
                // looked at before the error is named. Otherwise "mp4" yields encodingFailed
                // "MP4".
                throwIfCancelled(source.stop());
                throw ConversionError::encodingFailed(asciiUppercase(ext));
            }
            // A stop that arrives after the last packet still counts, and is raised inside the
            // callback, before the writer gets a finished file.
            throwIfCancelled(source.stop());
            if (progress) progress(1.0);
        },
        base, ext, folder);
}

} // namespace ostrel
